#!/usr/bin/python3
"""The web page's load time: from the start of the navigation, and from the
page's load event, to the program's first read (its first prompt is then on
the screen), in headless Chromium, the median of RUNS loads of each program.

  bench/page_load.py SITE [RUNS]

SITE is the web build's site folder (build-web/site)."""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser  # noqa: E402 - found beside the page's tests

FIRST_READ = """
const page = window.consolePage;
const read = page && page.firstReadAt();
if (read === null || read === undefined) return null;
return [read, read - performance.getEntriesByType('navigation')[0].loadEventEnd];
"""


def first_read(driver, url, program):
    driver.get(f"{url}index.html?program={program}")
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        found = driver.execute_script(FIRST_READ)
        if found is not None:
            return found
        time.sleep(0.01)
    raise SystemExit(f"{program} did not read within 20 s")


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 10
    with browser.Site(sys.argv[1]) as url, browser.Browser() as driver:
        for program in ("rootmax", "pairmask"):
            times = [first_read(driver, url, program) for _ in range(runs)]
            navigation = statistics.median(t[0] for t in times)
            after_load = statistics.median(t[1] for t in times)
            print(f"{program}: first read {navigation:.1f} ms after the navigation's start, "
                  f"{after_load:.1f} ms after the load event (median of {runs})")


if __name__ == "__main__":
    main()
