"""Headless Chromium through selenium and a static file server for a site,
for the browser leg of the web build's tests (tools/test-web)."""

import functools
import http.server
import os
import shutil
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# Chromium's own connections stay off: this machine's network is closed to
# them, and a test needs none.
CHROMIUM_FLAGS = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
]


def find_program(setting, names):
    """The program that the environment's `setting` names, else the first of `names` on PATH."""
    chosen = os.environ.get(setting)
    if chosen:
        return chosen
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    raise SystemExit(f"none of {', '.join(names)} on PATH; set {setting}")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """A plain static server's answers, without a line logged per request."""

    def log_message(self, format, *args):  # noqa: A002 - the base class names it so
        pass


class Site:
    """The folder `root` served on a port of the loopback, as `python3 -m http.server` does."""

    def __init__(self, root):
        handler = functools.partial(QuietHandler, directory=root)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return f"http://127.0.0.1:{self.server.server_address[1]}/"

    def __exit__(self, *exception):
        self.server.shutdown()
        self.server.server_close()


class Browser:
    """Headless Chromium with a profile of its own, removed at the end."""

    def __init__(self, size="1100,800"):
        self.profile = tempfile.mkdtemp(prefix="page-profile-")
        options = webdriver.ChromeOptions()
        options.binary_location = find_program("CHROMIUM", ["chromium", "chromium-browser"])
        for flag in CHROMIUM_FLAGS + [f"--user-data-dir={self.profile}", f"--window-size={size}"]:
            options.add_argument(flag)
        # Chromium refuses to start as root inside its sandbox; a user's keeps it.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        service = Service(executable_path=find_program("CHROMEDRIVER", ["chromedriver"]))
        self.driver = webdriver.Chrome(service=service, options=options)

    def __enter__(self):
        return self.driver

    def __exit__(self, *exception):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)
