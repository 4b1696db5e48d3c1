#!/usr/bin/python3
"""Drives the web page in headless Chromium through the UTF-8 terminal
scripts of the end-to-end cases, typed as real key events, and compares
every byte the page's terminal drew (the program's output and the echo, as
the page logs them), the text the terminal's DOM shows and the exit status
with what the script expects of a Linux terminal.

  page_cases.py SITE CASES

SITE is the web build's site folder (build-web/site), CASES the folder of
the cases (tests/e2e/cases). The scripts are those of the cases whose
CASE.modes runs them in the terminal mode, except the ones that set
LC_ALL, which keep a terminal in raw CP866: the page's terminal is UTF-8.
A program ended by signal N shows the status a shell shows, 128 + N.
Prints a line for each case and "N passed, N failed"; exits 1 on a failure.
Chromium and chromedriver come from PATH, or CHROMIUM and CHROMEDRIVER."""

import os
import re
import sys
import time

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import browser
import pty_script

# As the page's terminal is set up (web/Page.js).
COLUMNS, ROWS = 100, 30
WATCHDOG = 20.0
POLL = 0.02
# How long the page is watched after the end for anything unexpected.
SETTLE = 0.3
# The keys that type the bytes a terminal gets for them.
KEYS = {"\n": Keys.ENTER, "\x7f": Keys.BACK_SPACE}
# A report's code location, which depends on the build.
LOCATION = re.compile(rb"at [0-9A-F]{8}\.")


class Mismatch(Exception):
    """The page did otherwise than the script expects."""


def utf8_cases(cases):
    """(program, name) of every case run in the terminal mode whose script leaves LC_ALL alone."""
    found = []
    for program in sorted(os.listdir(cases)):
        for declaration in sorted(os.listdir(os.path.join(cases, program))):
            if not declaration.endswith(".modes"):
                continue
            name = declaration[: -len(".modes")]
            with open(os.path.join(cases, program, declaration), encoding="utf-8") as lines:
                modes = [line.split()[1:] for line in lines if line.startswith("modes:")]
            if not modes or "terminal" not in modes[0]:
                continue
            _, environment, _ = pty_script.read_script(os.path.join(cases, program, name + ".pty"))
            if all(variable != "LC_ALL" for variable, _ in environment):
                found.append((program, name))
    return found


class Page:
    """One program on the page, its terminal's log and DOM."""

    def __init__(self, driver, url, program):
        self.driver = driver
        driver.get(f"{url}index.html?program={program}")
        self.keys = driver.find_element(By.CSS_SELECTOR, ".xterm-helper-textarea")
        self.consumed = 0

    def state(self, what):
        return self.driver.execute_script(f"return window.consolePage && window.consolePage.{what};")

    def drawn(self):
        return bytes(self.state("drawn()") or [])

    def compared(self):
        """What was drawn, each report location as the scripts spell it."""
        return LOCATION.sub(b"at ########.", self.drawn())

    def until(self, condition, failure):
        deadline = time.monotonic() + WATCHDOG
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(POLL)
        raise Mismatch(failure)

    def expect(self, expected):
        def arrived():
            pending = self.compared()[self.consumed:]
            if pending.startswith(expected):
                return True
            if len(pending) >= len(expected):
                raise Mismatch(f"at byte {self.consumed} expected {expected!r}, drawn {pending[:len(expected) + 32]!r}")
            return False

        self.until(arrived, f"at byte {self.consumed} expected {expected!r}, drawn {self.compared()[self.consumed:]!r}")
        self.consumed += len(expected)

    def send(self, typed):
        """Types `typed` as keys: LF as Enter, DEL as Backspace, the rest as text."""
        for part in re.split("([\n\x7f])", typed.decode("utf-8")):
            if part:
                self.keys.send_keys(KEYS.get(part, part))

    def step(self, word, data):
        if word == "expect":
            self.expect(data)
        elif word == "send":
            self.send(data)
        elif word == "eof":
            self.keys.send_keys(Keys.CONTROL, "d")
        elif word == "interrupt":
            self.keys.send_keys(Keys.CONTROL, "c")
        elif word == "waits":
            self.until(lambda: self.state("waiting()"), "the program did not wait for input")
        else:
            raise Mismatch(f"the page has no {word} step")

    def screen(self):
        rows = self.driver.execute_script(
            "return [...document.querySelectorAll('.xterm-rows > div')].map(r => r.textContent);")
        return [row.replace("\u00a0", " ").rstrip() for row in rows]


def expected_status(ending):
    kind, number = ending or ("status", 0)
    return f"exit status {128 + number if kind == 'signal' else number}"


def run_case(driver, url, cases, program, name):
    steps, _, ending = pty_script.read_script(os.path.join(cases, program, name + ".pty"))
    page = Page(driver, url, program)
    for word, data in steps:
        page.step(word, data)
    page.until(lambda: page.state("status") is not None, "the program did not end")
    time.sleep(SETTLE)
    status, drawn = page.state("status"), page.drawn()
    if page.compared()[page.consumed:]:
        raise Mismatch(f"drawn after the last expectation: {drawn[page.consumed:]!r}")
    if status != expected_status(ending):
        raise Mismatch(f"the page shows {status!r}, expected {expected_status(ending)!r}")
    lines = pty_script.screen_lines(drawn, COLUMNS)
    expected = (lines + [""] * ROWS)[max(len(lines) - ROWS, 0):][:ROWS]
    if page.screen() != expected:
        raise Mismatch(f"the terminal's text is {page.screen()!r}, expected {expected!r}")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    site, cases = sys.argv[1], sys.argv[2]
    passed = failed = 0
    with browser.Site(site) as url, browser.Browser() as driver:
        for program, name in utf8_cases(cases):
            try:
                run_case(driver, url, cases, program, name)
                passed += 1
                print(f"PASS: page {program} {name}")
            except Mismatch as mismatch:
                failed += 1
                print(f"FAIL: page {program} {name}: {mismatch}")
    print(f"page: {passed} passed, {failed} failed")
    sys.exit(1 if failed or not passed else 0)


if __name__ == "__main__":
    main()
