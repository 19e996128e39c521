#!/usr/bin/env python3
"""Checks a bulletin's web page and picture against the cell grid they were made from.

    page_check.py EXPECTED.json --page PAGE.html [--picture PICTURE.png] [--screenshot OUT.png]

EXPECTED.json holds {"rows": [{"bg": "3333...", "text": "..."}, ...]}: for every row of the grid,
the background colour number (0 to 7) of each of its 80 cells, and the row's text as a terminal
shows it.  Headless Chromium loads the page; for every character of its <pre>, the box that the
browser laid it out in is asked for, and the screenshot's pixel at the centre of that box must be
the grid's background colour (the glyphs are made transparent for the screenshot, so that a block
or a line through the middle of a cell does not stand in the way).  The <pre>'s text, read back
from the DOM, must equal the rows' texts.  The picture's pixel at the centre of each 8x16 cell
must be the grid's background colour too, and the page's colour in the same cell: give it the
picture of the grid with every glyph a blank, whose cells show only their backgrounds.

Exit status 0 when everything agrees, 1 with the differences on stderr, 2 when the browser cannot
be run.  The browser is driven through its DevTools protocol on a pipe (--remote-debugging-pipe),
with a fresh profile, and killed after TIMEOUT_S at most.
"""

import base64
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zlib

TIMEOUT_S = 60

# The classic PC text palette, by colour number.
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]


class BrowserError(Exception):
    pass


def decode_png(data):
    """(width, height, pixel(x, y) -> (r, g, b)) of a non-interlaced PNG: RGB or RGBA of 8 bits,
    or a palette of 1 to 8 (libansilove writes 4 bits when 16 colours are enough)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    at = 8
    idat = b""
    palette = None
    width = height = colour_type = 0
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width = int.from_bytes(body[0:4], "big")
            height = int.from_bytes(body[4:8], "big")
            depth, colour_type, interlace = body[8], body[9], body[12]
            if interlace != 0 or not ((colour_type in (2, 6) and depth == 8) or
                                      (colour_type == 3 and depth in (1, 2, 4, 8))):
                raise ValueError("PNG of depth %d, colour type %d, interlace %d is not read here"
                                 % (depth, colour_type, interlace))
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    channels = {2: 3, 3: 1, 6: 4}[colour_type]
    raw = zlib.decompress(idat)
    stride = (width * channels * depth + 7) // 8
    rows = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        rows.append(line)
        previous = line

    def pixel(x, y):
        line = rows[y]
        if colour_type == 3:
            bit = x * depth
            index = (line[bit // 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)
            return palette[index]
        return tuple(line[x * channels:x * channels + 3])

    return width, height, pixel


class Browser:
    """Headless Chromium on a DevTools pipe: one page, driven by commands."""

    def __init__(self):
        exe = shutil.which("chromium") or shutil.which("chromium-browser")
        if exe is None:
            raise BrowserError("no chromium on PATH (Debian package chromium)")
        self.profile = tempfile.mkdtemp(prefix="zam-chromium-")
        to_chrome_r, self.to_chrome = os.pipe()
        self.from_chrome, from_chrome_w = os.pipe()
        args = [exe, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-extensions", "--hide-scrollbars", "--force-color-profile=srgb",
                "--user-data-dir=" + self.profile, "--remote-debugging-pipe", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")

        def give_pipes():
            # The protocol's pipe is fds 3 (commands in) and 4 (answers out).
            commands, answers = os.dup(to_chrome_r), os.dup(from_chrome_w)
            os.dup2(commands, 3)
            os.dup2(answers, 4)
            os.setsid()

        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, close_fds=False,
                                        preexec_fn=give_pipes)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.deadline = time.monotonic() + TIMEOUT_S
        self.next_id = 0
        self.pending = b""
        self.events = []
        self.session = None
        target = self.command("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.command("Target.attachToTarget",
                                    {"targetId": target, "flatten": True})["sessionId"]

    def close(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait()
        os.close(self.to_chrome)
        os.close(self.from_chrome)
        shutil.rmtree(self.profile, ignore_errors=True)

    def _message(self):
        while b"\0" not in self.pending:
            left = self.deadline - time.monotonic()
            if left <= 0:
                raise BrowserError("no answer from chromium within %d s" % TIMEOUT_S)
            ready, _, _ = select.select([self.from_chrome], [], [], left)
            if ready:
                chunk = os.read(self.from_chrome, 1 << 20)
                if not chunk:
                    raise BrowserError("chromium ended (exit status %s)" % self.process.poll())
                self.pending += chunk
        text, self.pending = self.pending.split(b"\0", 1)
        return json.loads(text)

    def command(self, method, params=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if self.session is not None:
            message["sessionId"] = self.session
        os.write(self.to_chrome, json.dumps(message).encode() + b"\0")
        while True:
            answer = self._message()
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise BrowserError("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})
            self.events.append(answer)

    def wait_event(self, method):
        while True:
            for i, event in enumerate(self.events):
                if event.get("method") == method:
                    return self.events.pop(i)
            self.events.append(self._message())

    def evaluate(self, expression):
        result = self.command("Runtime.evaluate", {"expression": expression,
                                                   "returnByValue": True})
        if "exceptionDetails" in result:
            raise BrowserError("script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")


# Every character of the art's <pre>, row by row: its text and the box it was laid out in.
LAYOUT_SCRIPT = r"""
(() => {
  const pres = document.querySelectorAll('pre');
  if (pres.length !== 1) throw new Error(pres.length + ' <pre> elements');
  const walker = document.createTreeWalker(pres[0], NodeFilter.SHOW_TEXT);
  const rows = [{text: '', boxes: []}];
  const range = document.createRange();
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.data;
    for (let i = 0; i < text.length; i++) {
      if (text[i] === '\n') { rows.push({text: '', boxes: []}); continue; }
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      const r = range.getBoundingClientRect();
      const row = rows[rows.length - 1];
      row.text += text[i];
      row.boxes.push([r.left + window.scrollX, r.top + window.scrollY, r.width, r.height]);
    }
  }
  if (rows[rows.length - 1].text === '') rows.pop();
  return {rows: rows,
          width: Math.ceil(document.documentElement.scrollWidth),
          height: Math.ceil(document.documentElement.scrollHeight)};
})()
"""

HIDE_GLYPHS_SCRIPT = r"""
(() => {
  const style = document.createElement('style');
  style.textContent = 'pre, pre * { color: transparent !important; text-shadow: none !important;' +
                      ' animation: none !important; }';
  document.head.appendChild(style);
  return true;
})()
"""


def colour_name(rgb):
    return "#%02X%02X%02X" % rgb


def check_page(browser, page, rows, problems, limit=20):
    """The page's cells, sampled; returns pixel(column, row) of the page for each cell."""
    browser.command("Page.enable")
    browser.command("Page.navigate", {"url": "file://" + os.path.abspath(page)})
    browser.wait_event("Page.loadEventFired")
    layout = browser.evaluate(LAYOUT_SCRIPT)
    dom_rows = layout["rows"]
    if len(dom_rows) != len(rows):
        problems.append("the page's <pre> has %d rows, the grid %d" % (len(dom_rows), len(rows)))
    for number, (dom, want) in enumerate(zip(dom_rows, rows), 1):
        if dom["text"] != want["text"] and len(problems) < limit:
            problems.append("row %d: the page reads %r, the UTF-8 rendition %r"
                            % (number, dom["text"], want["text"]))
    browser.evaluate(HIDE_GLYPHS_SCRIPT)
    browser.command("Emulation.setDeviceMetricsOverride",
                    {"width": max(layout["width"], 1), "height": max(layout["height"], 1),
                     "deviceScaleFactor": 1, "mobile": False})
    shot = base64.b64decode(browser.command("Page.captureScreenshot",
                                            {"format": "png", "captureBeyondViewport": True})["data"])
    width, height, pixel = decode_png(shot)
    sampled = {}
    for number, (dom, want) in enumerate(zip(dom_rows, rows), 1):
        for column, box in enumerate(dom["boxes"][:len(want["bg"])], 1):
            x = int(box[0] + box[2] / 2)
            y = int(box[1] + box[3] / 2)
            if not (0 <= x < width and 0 <= y < height):
                problems.append("row %d column %d: its box's centre (%d, %d) is off the page"
                                % (number, column, x, y))
                continue
            got = pixel(x, y)
            sampled[(column, number)] = got
            expected = PALETTE[int(want["bg"][column - 1])]
            if got != expected and len(problems) < limit:
                problems.append("page, row %d column %d (%r): background %s, the grid's %s"
                                % (number, column, dom["text"][column - 1], colour_name(got),
                                   colour_name(expected)))
        if len(dom["boxes"]) != len(want["bg"]) and len(problems) < limit:
            problems.append("row %d: %d characters on the page, %d cells in the grid"
                            % (number, len(dom["boxes"]), len(want["bg"])))
    return shot, sampled


def check_picture(picture, rows, sampled, problems, limit=20):
    with open(picture, "rb") as f:
        width, height, pixel = decode_png(f.read())
    if width != 80 * 8 or height != len(rows) * 16:
        problems.append("the picture is %dx%d pixels, the grid %d rows of 80 cells of 8x16"
                        % (width, height, len(rows)))
    for number, want in enumerate(rows, 1):
        for column in range(1, len(want["bg"]) + 1):
            x, y = (column - 1) * 8 + 4, (number - 1) * 16 + 8
            if x >= width or y >= height:
                continue
            got = pixel(x, y)
            expected = PALETTE[int(want["bg"][column - 1])]
            if got != expected and len(problems) < limit:
                problems.append("picture, row %d column %d: background %s, the grid's %s"
                                % (number, column, colour_name(got), colour_name(expected)))
            page = sampled.get((column, number))
            if page is not None and page != got and len(problems) < limit:
                problems.append("row %d column %d: the page shows %s, the picture %s"
                                % (number, column, colour_name(page), colour_name(got)))


def main(argv):
    args = argv[1:]
    options = {}
    for name in ("--page", "--picture", "--screenshot"):
        if name in args:
            at = args.index(name)
            if at + 1 >= len(args):
                args = []
                break
            options[name] = args[at + 1]
            del args[at:at + 2]
    if len(args) != 1 or "--page" not in options:
        print("usage: " + __doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    with open(args[0], encoding="utf-8") as f:
        rows = json.load(f)["rows"]
    page = options["--page"]
    problems = []
    try:
        browser = Browser()
    except (BrowserError, OSError) as error:
        print("page_check: cannot run the browser: %s" % error, file=sys.stderr)
        return 2
    try:
        shot, sampled = check_page(browser, page, rows, problems)
    except BrowserError as error:
        print("page_check: %s" % error, file=sys.stderr)
        return 2
    finally:
        browser.close()
    if "--screenshot" in options:
        with open(options["--screenshot"], "wb") as f:
            f.write(shot)
    if "--picture" in options:
        check_picture(options["--picture"], rows, sampled, problems)
    for problem in problems:
        print("page_check: " + problem, file=sys.stderr)
    print("page_check: %d rows of %s: %s" % (len(rows), page,
                                            "the grid, the page%s agree" % (
                                                " and the picture" if "--picture" in options
                                                else "") if not problems else "they DIFFER"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
