#!/usr/bin/env python3
"""The server's web pages in a real browser: headless Chromium driven by Selenium.

Starts the built kalvo-server on a free loopback port with a freshly seeded database, then
- opens every page at a phone's 390 px (mobile emulation) and at 1280 px and checks that the page is
  no wider than the screen, that the browser logged no error, and that axe-core finds no WCAG 2.1
  A/AA violation; a screenshot of each page at each width goes to the output folder;
- makes a pre-bet code on a phone-sized window and loads it the way a counter does;
- logs a client in, asks for a payout, reloads the answer (no second request may be stored) and logs
  out.

Exit status: 0 all passed, 1 a check failed, 77 skipped (no Chromium, its driver or Selenium, and
KALVO_REQUIRE_BROWSER is not 1).
"""

import argparse
import importlib.util
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

SKIP = 77
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
WIDTHS = {"phone": (390, 844, True), "desktop": (1280, 900, False)}
AXE_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"]
CLIENT = ("maria.k", "maria1234")
TRADER = ("trader", "trader1234")
OPERATOR = ("demo", "demo1234")
PREBET_PICKS = 3


class Checks:
    """Collects failures instead of stopping at the first, so one run shows everything."""

    def __init__(self):
        self.passed = 0
        self.failed = []
        self.started = time.monotonic()

    def phase(self, name):
        print("%6.1f s  %s" % (time.monotonic() - self.started, name), flush=True)

    def expect(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failed.append(what)
            print("FAIL: " + what, flush=True)
        return ok


def browser_missing():
    if importlib.util.find_spec("selenium") is None:
        return "python3-selenium is not installed"
    for path in (CHROMIUM, CHROMEDRIVER):
        if not os.access(path, os.X_OK):
            return path + " is not installed"
    return None


def axe_source(work):
    """axe-core from npm, installed from the lock file into the work folder when it is not there."""
    here = os.path.dirname(os.path.abspath(__file__))
    for folder in (work, here):
        script = os.path.join(folder, "node_modules", "axe-core", "axe.min.js")
        if os.path.exists(script):
            return open(script, encoding="utf-8").read()
    os.makedirs(work, exist_ok=True)
    for name in ("package.json", "package-lock.json"):
        shutil.copy(os.path.join(here, name), os.path.join(work, name))
    subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--ignore-scripts"], cwd=work, check=True,
                   stdout=subprocess.DEVNULL)
    return open(os.path.join(work, "node_modules", "axe-core", "axe.min.js"), encoding="utf-8").read()


class Server:
    def __init__(self, program, folder):
        self.db = os.path.join(folder, "kalvo.db")
        self.log = open(os.path.join(folder, "server.log"), "w+", encoding="utf-8")
        self.process = subprocess.Popen(
            [program, "--db", self.db, "--seed", "--listen", "127.0.0.1:0"],
            stdout=self.log, stderr=subprocess.STDOUT)
        self.base = None
        self.first_set = "/web/prebet"
        self.picks_screen = "/web/prebet"
        deadline = time.monotonic() + 30
        while self.base is None and time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("kalvo-server ended: " + self.output())
            match = re.search(r"^kalvo-server listening on (http://\S+)$", self.output(), re.M)
            self.base = match.group(1) if match else None
            time.sleep(0.05)
        if self.base is None:
            raise RuntimeError("kalvo-server did not say where it listens")

    def output(self):
        self.log.flush()
        self.log.seek(0)
        return self.log.read()

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=20)
        self.log.close()

    def one(self, sql, *args):
        with sqlite3.connect(self.db) as db:
            return db.execute(sql, args).fetchone()[0]


class Terminal:
    """The requests a counter sends, as the terminal sends them."""

    def __init__(self, base):
        self.base = base
        self.ids = None

    def post(self, script, pairs, query=""):
        body = urllib.parse.urlencode(pairs, quote_via=urllib.parse.quote).encode()
        request = urllib.request.Request(self.base + "/scripts/" + script + query, data=body, headers={
            "Content-Type": "application/x-www-form-urlencoded; charset=utf-8",
            "User-Agent": "Mozilla/3.0 (compatible; Kalvo Terminal)"})
        with urllib.request.urlopen(request, timeout=30) as reply:
            text = reply.read().decode("utf-8")
        values = {}
        for line in text.split("\r\n"):
            key, _, value = line.partition("=")
            values.setdefault(key.upper(), value)
        return values

    def logon(self, user, password):
        reply = self.post("login", [("username", user), ("password", password), ("SessionID", "000123456"),
                                    ("CKey", "000000001"), ("SKey", "000000002"), ("AppVersion", "4.11"),
                                    ("ForceLogin", "0")])
        self.ids = (reply.get("TERMINALID"), reply.get("LOGINID"), "000123456")
        return reply

    def session(self, script, pairs=()):
        terminal, login, number = self.ids
        return self.post(script, [("loginid", login), ("sessionid", number)] + list(pairs),
                         "?data1=" + terminal)


class Browser:
    def __init__(self, profile):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ("--headless=new", "--no-sandbox", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-gpu",
                     "--disable-quic", "--disable-dev-shm-usage", "--user-data-dir=" + profile):
            options.add_argument(flag)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.set_page_load_timeout(30)
        self.driver.set_script_timeout(30)

    def size(self, width, height, mobile):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": mobile})

    def open(self, url):
        self.driver.get(url)

    def errors(self):
        """The console's errors since the last call (the log is read once)."""
        return [e["message"] for e in self.driver.get_log("browser") if e.get("level") == "SEVERE"]

    def widths(self):
        return self.driver.execute_script(
            "return [document.documentElement.scrollWidth, document.body ? document.body.scrollWidth : 0,"
            " window.innerWidth];")

    def axe(self, source):
        # Evaluated through the driver, so the page's own policy (no script) does not stop it.
        self.driver.execute_script(source)
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "axe.run(document, {runOnly: {type: 'tag', values: arguments[0]}, resultTypes: ['violations']})"
            ".then(r => done(r.violations.map(v => v.id + ' (' + v.impact + ', ' + v.nodes.length +"
            " 'x): ' + v.help + ' | ' + v.nodes.slice(0, 3).map(n => n.target.join(' ')).join('; '))))"
            ".catch(e => done(['axe failed: ' + e]));", AXE_TAGS)

    def screenshot(self, path, screen_width):
        """The whole page (up to 4000 px down) as wide as the screen shows it: a page laid out wider
        than the screen comes out shrunk, as a phone shows it."""
        import base64
        width, height = self.driver.execute_script(
            "return [window.innerWidth, document.documentElement.scrollHeight];")
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": True,
            "clip": {"x": 0, "y": 0, "width": width, "height": min(height, 4000),
                     "scale": screen_width / width}})
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def find(self, css):
        from selenium.webdriver.common.by import By
        return self.driver.find_elements(By.CSS_SELECTOR, css)

    def quit(self):
        self.driver.quit()


def check_page(browser, checks, axe, out, name, url, width_name):
    width, height, mobile = WIDTHS[width_name]
    browser.size(width, height, mobile)
    browser.errors()
    browser.open(url)
    what = name + " at " + str(width) + " px"
    document, body, viewport = browser.widths()
    checks.expect(viewport == width, what + ": the layout viewport is " + str(viewport) +
                  " px wide, not the screen's " + str(width) + " (no viewport meta?)")
    checks.expect(max(document, body) <= viewport, what + ": the page is " + str(max(document, body)) +
                  " px wide in a " + str(viewport) + " px viewport (scrolls sideways)")
    errors = browser.errors()
    checks.expect(not errors, what + ": console errors: " + " / ".join(errors))
    violations = browser.axe(axe)
    checks.expect(not violations, what + ": axe-core: " + " / ".join(violations))
    browser.screenshot(os.path.join(out, name + "-" + str(width) + ".png"), width)


def press(browser, button):
    """Presses a button that loads another page; that page is loaded when this returns."""
    from selenium.webdriver.support.ui import WebDriverWait
    old = browser.find("html")[0]
    button.click()
    WebDriverWait(browser.driver, 20).until(lambda d: _stale(old))


def submit(browser, form_css):
    """Presses the first button of the form; the page after it is loaded when this returns."""
    press(browser, browser.find(form_css + " button")[0])


def _stale(element):
    from selenium.common.exceptions import StaleElementReferenceException
    try:
        element.tag_name
        return False
    except StaleElementReferenceException:
        return True


def make_prebet_code(browser, server, checks, out):
    """A customer on a phone picks outcomes and gets a code; a counter loads it."""
    browser.size(*WIDTHS["phone"])
    browser.open(server.base + "/web/prebet")
    sets = browser.find("a[href*='/web/prebet?'][href*='cat=']")
    if not checks.expect(sets, "pre-bet: the page offers a fixture set"):
        return None
    server.first_set = sets[0].get_attribute("href")
    # A set shows one day at a time: take the first whose day has enough matches to pick from.
    for address in [s.get_attribute("href") for s in sets]:
        browser.open(address)
        groups = {r.get_attribute("name") for r in browser.find("form[action='/web/prebet'] input[type=radio]")}
        if len(groups) >= PREBET_PICKS:
            break
    picked = {}

    def pick(up_to):
        for radio in browser.find("form[action='/web/prebet'] input[type=radio]"):
            group, value = radio.get_attribute("name"), radio.get_attribute("value")
            if value and group not in picked and len(picked) < up_to:
                radio.click()
                picked[group] = value

    # The last pick on another screen (another day or page) when the set has one: picks go along.
    pick(PREBET_PICKS - 1)
    others = browser.find("form[action='/web/prebet'] button[formmethod=get]:not([aria-current])")
    if others:
        press(browser, others[0])
        server.picks_screen = browser.driver.current_url
    pick(PREBET_PICKS)
    checks.expect(len(picked) == PREBET_PICKS, "pre-bet: %d matches to pick from" % PREBET_PICKS)
    submit(browser, "form[action='/web/prebet'] .chosen")
    browser.screenshot(os.path.join(out, "prebet-code-390.png"), WIDTHS["phone"][0])
    shown = browser.find("#prebet-code") or browser.find(".code")
    code = shown[0].text.strip() if shown else ""
    if not checks.expect(re.fullmatch(r"[ACDEFHJKMNPRTWXY34679]{6}", code),
                         "pre-bet: the page shows a code (shows %r)" % code):
        return None
    terminal = Terminal(server.base)
    checks.expect(terminal.logon(*OPERATOR).get("ERRCODE") == "0", "pre-bet: the counter logs on")
    loaded = terminal.session("prebetevents", [("code", code.lower())])
    selected = {loaded.get("SELECTEDOBJECTID_%d" % n) for n in range(1, int(loaded.get("ITEM_COUNT", "0")) + 1)}
    checks.expect(loaded.get("ERRCODE") == "0" and selected == set(picked.values()),
                  "pre-bet: the counter loads the code with the picks %s (got %s, ERRCODE %s)" %
                  (sorted(picked.values()), sorted(selected), loaded.get("ERRCODE")))
    return terminal


def client_payout(browser, server, checks, out):
    """A client logs in, asks for a payout, reloads the answer and logs out."""
    browser.size(*WIDTHS["phone"])
    browser.open(server.base + "/web/account")
    browser.find("input[name=user]")[0].send_keys(CLIENT[0])
    browser.find("input[name=secret]")[0].send_keys(CLIENT[1])
    submit(browser, "form[action='/web/account/login']")
    if not checks.expect(browser.find("form[action='/web/account/payout']"),
                         "client: logged in, the payout form is there"):
        return
    count = "SELECT COUNT(*) FROM payout_requests r JOIN client_accounts a ON a.id = r.account_id" \
            " WHERE a.username = 'maria.k'"
    before = server.one(count)
    browser.find("form[action='/web/account/payout'] input[name=amount]")[0].send_keys("5.00")
    submit(browser, "form[action='/web/account/payout']")
    browser.screenshot(os.path.join(out, "account-payout-390.png"), WIDTHS["phone"][0])
    checks.expect(server.one(count) == before + 1, "client: the payout request is stored")
    checks.expect(re.search(r"\b[A-Z]{8}\b", browser.find("body")[0].text),
                  "client: the page shows the request code")
    browser.driver.refresh()
    checks.expect(server.one(count) == before + 1,
                  "client: reloading the answer stores no second payout request (%d stored)" %
                  (server.one(count) - before))
    logout = browser.find("form[action='/web/account/logout']")
    if checks.expect(logout, "client: the page has a log-out"):
        submit(browser, "form[action='/web/account/logout']")
        browser.open(server.base + "/web/account")
        checks.expect(browser.find("input[name=secret]") and not browser.find(
            "form[action='/web/account/payout']"), "client: logged out, the log-in form is back")


def trader_login(browser, server):
    browser.open(server.base + "/web/admin/login")
    browser.find("input[name=user]")[0].send_keys(TRADER[0])
    browser.find("input[name=password]")[0].send_keys(TRADER[1])
    submit(browser, "form[action='/web/admin/login']")


def client_login(browser, server):
    browser.open(server.base + "/web/account")
    browser.find("input[name=user]")[0].send_keys(CLIENT[0])
    browser.find("input[name=secret]")[0].send_keys(CLIENT[1])
    submit(browser, "form[action='/web/account/login']")


def counter_pages(server):
    """The ledger and the counter's payout page, at the addresses a logged-on counter is handed."""
    terminal = Terminal(server.base)
    terminal.logon(*OPERATOR)
    params = terminal.session("termparams")
    terminal_id, login_id, _ = terminal.ids
    return [("ledger", params.get("PARAM_40", "") + "?terminalid=" + terminal_id),
            ("counter-payouts", params.get("PARAM_41", "") + "?data1=" + terminal_id + "&data2=" + login_id)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True, help="the kalvo-server program")
    parser.add_argument("--out", required=True, help="folder for the screenshots")
    parser.add_argument("--work", required=True, help="folder for axe-core and the run's files")
    args = parser.parse_args()

    missing = browser_missing()
    if missing:
        if os.environ.get("KALVO_REQUIRE_BROWSER") == "1":
            print("browser test: " + missing + " (KALVO_REQUIRE_BROWSER=1)")
            return 1
        print("browser test skipped: " + missing)
        return SKIP
    axe = axe_source(args.work)
    os.makedirs(args.out, exist_ok=True)
    for old in os.listdir(args.out):
        if old.endswith(".png"):
            os.remove(os.path.join(args.out, old))
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="kalvo-browser-") as folder:
        server = Server(args.server, folder)
        browser = None
        try:
            checks.phase("server started")
            browser = Browser(os.path.join(folder, "profile"))
            checks.phase("browser started")
            make_prebet_code(browser, server, checks, args.out)
            checks.phase("pre-bet code made and loaded")
            client_payout(browser, server, checks, args.out)
            checks.phase("payout asked, reloaded, logged out")

            customer = [("main", "/web/main"), ("coupon", "/web/coupon"), ("prebet", "/web/prebet"),
                        ("prebet-set", server.first_set), ("prebet-picks", server.picks_screen),
                        ("account-login", "/web/account")]
            for width in WIDTHS:
                for name, path in customer:
                    check_page(browser, checks, axe, args.out, name, urllib.parse.urljoin(server.base, path),
                               width)
            checks.phase("customer pages")
            for name, url in counter_pages(server):
                for width in WIDTHS:
                    check_page(browser, checks, axe, args.out, name, url, width)
            client_login(browser, server)
            for width in WIDTHS:
                check_page(browser, checks, axe, args.out, "account", server.base + "/web/account", width)
            checks.phase("counter and client pages")
            trader = [("admin-login", "/web/admin/login")]
            for width in WIDTHS:
                for name, path in trader:
                    check_page(browser, checks, axe, args.out, name, server.base + path, width)
            trader_login(browser, server)
            for page in ("authorisations", "results", "sms", "accounts", "terminals", "shifts"):
                for width in WIDTHS:
                    check_page(browser, checks, axe, args.out, "admin-" + page,
                               server.base + "/web/admin/" + page, width)
            checks.phase("trader pages")
        finally:
            if browser:
                browser.quit()
            server.stop()
    print("screenshots in " + args.out)
    print("%d passed, %d failed" % (checks.passed, len(checks.failed)))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
