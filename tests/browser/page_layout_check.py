#!/usr/bin/env python3
"""The web page as its visitors get it: on a phone, on a desktop, zoomed, printed and read aloud.

    page_layout_check.py --zam ZAM --zamcfg ZAMCFG --make-user-file MAKER
                         --demo-users USERS.TXT --long-names USERS.TXT --shots DIR

Four boards are made and run with --html and --json into one folder: the demo board, a board
whose names and towns take all 30 characters, a board of 200,000 users of whom 20,000 are listed,
and a board where nobody is new.  Headless Chromium then loads each page and checks:

  - at 390 px (a phone), 800 px, 1280 px and 1280 px at 200 % zoom (640 CSS px at two device
    pixels each, which is what a browser's zoom gives a page), that the page does not scroll
    sideways (scrollWidth <= innerWidth), and that the table's names stay in view when its own
    box is scrolled to its end;
  - that the pixels under each descender in the art (g, j, p, q, y over a blank in the next row)
    hold some of its glyph's colour, not only the next row's background, and that the vertical
    strokes of the box lines and the shadow meet those of the row below;
  - that the printed page (printToPDF with backgrounds on, then pdftoppm) is dark text on white;
  - that the accessibility tree has the h1, the table's four column headers, the time the page
    was made (a datetime with its zone offset) and the number of users listed (for nobody, the
    sentence that says so, and no table);
  - on the demo board, that the text and the table follow a light or a dark preference, and
    the art's colours stay the bulletin's.

The screenshots of the demo board at each width go to DIR.  Exit status 0 when every check
passes, 1 with the problems on stderr, 2 when the browser cannot be run, 77 (skipped) when
chromium or pdftoppm is not installed.
"""

import argparse
import base64
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_check import PALETTE, Browser, BrowserError, decode_png  # noqa: E402

# Each board's time in the browser at most; the largest takes seconds for each layout, on a
# busy machine half a minute.
BOARD_TIMEOUT_S = 240

# (name, CSS width, CSS height, device pixels per CSS pixel, mobile)
SCREENS = [
    ("phone-390", 390, 844, 3, True),
    ("desktop-800", 800, 1000, 1, False),
    ("desktop-1280", 1280, 900, 1, False),
    ("desktop-1280-zoom-200", 640, 450, 2, False),
]

WIDTH_SCRIPT = r"""
(() => {
  const list = document.querySelector('.list');
  let names = null;
  if (list) {
    list.scrollLeft = list.scrollWidth;
    const cells = document.querySelectorAll('tr > :first-child');
    let left = Infinity, right = -Infinity;
    for (const cell of Array.from(cells).slice(0, 50)) {
      const r = cell.getBoundingClientRect();
      left = Math.min(left, r.left);
      right = Math.max(right, r.right);
    }
    names = [left, right];
    list.scrollLeft = 0;
  }
  return {scrollWidth: document.documentElement.scrollWidth, innerWidth: window.innerWidth,
          names: names};
})()
"""

# The art's first rows: each character with its box and its span's colours, from the class
# names the page gives each span ("f14 b3").
ART_SCRIPT = r"""
((limit) => {
  const pre = document.querySelector('pre');
  const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
  const rows = [[]];
  const range = document.createRange();
  for (let node = walker.nextNode(); node && rows.length <= limit; node = walker.nextNode()) {
    const cls = node.parentElement.className;
    const fg = +(/\bf(\d+)/.exec(cls) || [0, 7])[1];
    const bg = +(/\bb(\d+)/.exec(cls) || [0, 0])[1];
    const text = node.data;
    for (let i = 0; i < text.length && rows.length <= limit; i++) {
      if (text[i] === '\n') { rows.push([]); continue; }
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      const r = range.getBoundingClientRect();
      rows[rows.length - 1].push([text[i], r.left + scrollX, r.top + scrollY, r.width, r.height,
                                  fg, bg]);
    }
  }
  return rows.filter(row => row.length > 0).slice(0, limit);
})
"""

DESCENDERS = set("gjpqy")
# Box-drawing characters and blocks whose stroke reaches the cell's bottom edge, and those whose
# stroke reaches its top edge.
DOWN_STROKES = set("│║┌┐╒╓╔╕╖╗├┤╞╟╠╡╢╣┬╤╥╦┼╪╫╬█▌▐")
UP_STROKES = set("│║└┘╘╙╚╛╜╝├┤╞╟╠╡╢╣┴╧╨╩┼╪╫╬█▌▐")


def distance(one, other):
    return sum((a - b) ** 2 for a, b in zip(one, other))


def coverage(got, stroke, background):
    """How far a pixel is from the background towards the stroke's colour, 0 to 1."""
    whole = distance(stroke, background) ** 0.5
    return 1 - distance(got, stroke) ** 0.5 / whole if whole else 1


def glyph_pixel(pixel, x_range, y, fg, others):
    """Whether a pixel at row y, somewhere in x_range, is nearer the glyph's colour than any
    background it could otherwise be."""
    for x in x_range:
        got = pixel(x, y)
        if all(distance(got, PALETTE[fg]) < distance(got, PALETTE[o]) for o in others):
            return True
    return False


def check_art(browser, board, problems, rows_wanted=60):
    rows = browser.evaluate(ART_SCRIPT + "(%d)" % rows_wanted)
    if not rows:
        problems.append("%s: no art on the page" % board)
        return None
    scale = browser.evaluate("window.devicePixelRatio")
    bottom = max(cell[2] + cell[4] for cell in rows[-1])
    right = max(cell[1] + cell[3] for cell in rows[0])
    shot = browser.command("Page.captureScreenshot",
                           {"format": "png", "captureBeyondViewport": True,
                            "clip": {"x": 0, "y": 0, "width": right + 1, "height": bottom + 1,
                                     "scale": 1}})["data"]
    width, height, pixel = decode_png(base64.b64decode(shot))
    descenders = joins = 0
    for number in range(len(rows) - 1):
        for column, cell in enumerate(rows[number]):
            if column >= len(rows[number + 1]):
                break
            below = rows[number + 1][column]
            ch, left, top, w, h, fg, bg = cell
            xs = range(int(left * scale), min(int((left + w) * scale), width))
            # Whatever the next row shows at this column, its top lies above its glyphs' tops,
            # except for lines and blocks that reach the top of their cell.
            if (ch in DESCENDERS and below[0] not in UP_STROKES and below[0] not in "▀▓▒░"
                    and fg != bg and fg != below[6]):
                descenders += 1
                # The descender's tail is the lowest part of the glyph's box, which the next
                # row's background must not cover.
                ys = range(int((top + 0.86 * h) * scale), min(int((top + h) * scale), height))
                if not any(glyph_pixel(pixel, xs, y, fg, (bg, below[6])) for y in ys):
                    problems.append("%s: art row %d column %d: the tail of %r (colour %d) is "
                                    "painted over by row %d's background" %
                                    (board, number + 1, column + 1, ch, fg, number + 2))
            if ch in DOWN_STROKES and below[0] in UP_STROKES and fg == below[5] and fg != bg:
                # The stroke is where a plain vertical line's colour is strongest at its
                # cell's middle; at the edge between the rows it must look like the stroke,
                # not like a gap of background.
                lines = [c for c in (below, cell) if c[0] in "│║"] or [
                    c for c in (below, cell) if c[0] in "█▌▐"]
                if not lines:
                    continue
                joins += 1
                line = lines[0]
                middle = int((line[2] + line[4] / 2) * scale)
                stroke_x = min(xs, key=lambda x: distance(pixel(x, middle), PALETTE[fg]))
                stroke = pixel(stroke_x, middle)
                boundary = int(round(below[2] * scale))
                for y in (boundary - 1, boundary):
                    got = pixel(stroke_x, y) if 0 <= y < height else None
                    # A pixel that the edge of a row crosses is shared by the stroke and the
                    # background, and is drawn part way between; a gap shows the background.
                    if got is None or coverage(got, stroke, PALETTE[bg]) < 0.3:
                        problems.append("%s: art rows %d and %d, column %d: %r and %r do not "
                                        "meet (pixel %s at row %d, the stroke %s)" %
                                        (board, number + 1, number + 2, column + 1, ch, below[0],
                                         got, y, stroke))
                        break
    return descenders, joins


def check_widths(browser, board, url, shots, problems, art):
    found = {}
    browser.command("Page.navigate", {"url": url})
    browser.wait_event("Page.loadEventFired")
    for name, css_width, css_height, scale, mobile in SCREENS:
        browser.command("Emulation.setDeviceMetricsOverride",
                        {"width": css_width, "height": css_height, "deviceScaleFactor": scale,
                         "mobile": mobile})
        got = browser.evaluate(WIDTH_SCRIPT)
        # A phone may zoom out to show a page that is too wide, and report the wider layout as
        # its innerWidth: the width asked for must hold the page as well.
        room = min(got["innerWidth"], css_width)
        if got["scrollWidth"] > room:
            problems.append("%s at %s: the page is %d px wide, the screen %d px (innerWidth %d)"
                            % (board, name, got["scrollWidth"], css_width, got["innerWidth"]))
        if got["names"] is not None:
            left, right = got["names"]
            if left < 0 or right > room:
                problems.append("%s at %s: with the table scrolled to its end, the names lie "
                                "from %.0f to %.0f px, out of the screen's 0 to %d" %
                                (board, name, left, right, room))
        if shots is not None:
            path = os.path.join(shots, "%s-%s.png" % (board, name))
            with open(path, "wb") as f:
                f.write(base64.b64decode(browser.command(
                    "Page.captureScreenshot",
                    {"format": "png", "captureBeyondViewport": shots is not None and
                     board != "listed-20000"})["data"]))
        if art and name == "desktop-800":
            found[name] = check_art(browser, board, problems)
        elif art and name == "desktop-1280-zoom-200":
            found[name] = check_art(browser, board, problems, rows_wanted=30)
    browser.command("Emulation.clearDeviceMetricsOverride")
    return found


def check_print(browser, board, work, problems, as_pdf, backgrounds=True):
    """The first printed page, with the backgrounds printed or not: as Chromium prints it to PDF,
    read back by pdftoppm, or, for a list of hundreds of pages, which Chromium takes minutes to
    paginate, the page drawn on the screen as print media."""
    if as_pdf:
        pdf = base64.b64decode(browser.command(
            "Page.printToPDF", {"printBackground": backgrounds, "pageRanges": "1"})["data"])
        pdf_path = os.path.join(work, "%s-%d.pdf" % (board, backgrounds))
        with open(pdf_path, "wb") as f:
            f.write(pdf)
        prefix = os.path.join(work, board + "-print")
        subprocess.run(["pdftoppm", "-r", "72", "-png", "-f", "1", "-l", "1", "-singlefile",
                        pdf_path, prefix], check=True, timeout=60)
        with open(prefix + ".png", "rb") as f:
            picture = f.read()
    else:
        browser.command("Emulation.setEmulatedMedia", {"media": "print"})
        picture = base64.b64decode(browser.command("Page.captureScreenshot",
                                                   {"format": "png"})["data"])
        browser.command("Emulation.setEmulatedMedia", {"media": ""})
    width, height, pixel = decode_png(picture)
    white = dark = 0
    for y in range(0, height):
        for x in range(0, width):
            r, g, b = pixel(x, y)
            if min(r, g, b) >= 240:
                white += 1
            elif max(r, g, b) <= 96:
                dark += 1
    total = width * height
    # Dark text: the strokes of the table's letters, at least a few hundred pixels on a page.
    if white < total * 0.85 or dark < 500:
        problems.append("%s: the printed page (backgrounds %s) is %d%% white and has %d dark "
                        "pixels (wanted white paper, at least 85%%, and dark text, at least 500)"
                        % (board, "on" if backgrounds else "off", white * 100 // total, dark))
    return white * 100 // total, dark


def ax_nodes(browser, role, selector=None):
    """The accessibility tree's nodes of a role, in the whole page or under the first element
    that selector finds."""
    document = browser.command("DOM.getDocument", {"depth": 0})["root"]
    under = document["backendNodeId"]
    if selector is not None:
        node = browser.command("DOM.querySelector",
                               {"nodeId": document["nodeId"], "selector": selector})["nodeId"]
        if node == 0:
            return []
        under = browser.command("DOM.describeNode", {"nodeId": node})["node"]["backendNodeId"]
    return browser.command("Accessibility.queryAXTree",
                           {"backendNodeId": under, "role": role})["nodes"]


def ax_name(node):
    return node.get("name", {}).get("value", "")


def check_accessibility(browser, board, title, count, problems):
    browser.command("DOM.enable")
    browser.command("Accessibility.enable")
    headings = [n for n in ax_nodes(browser, "heading")
                if any(p["name"] == "level" and p["value"].get("value") == 1
                       for p in n.get("properties", []))]
    if [ax_name(n) for n in headings] != [title]:
        problems.append("%s: the level-1 headings are %r, not [%r]" %
                        (board, [ax_name(n) for n in headings], title))
    headers = [ax_name(n) for n in ax_nodes(browser, "columnheader")]
    if headers != (["Name", "From", "First call", "Calls"] if count else []):
        problems.append("%s: the table's column headers are %r" % (board, headers))
    # The time the page was made: the first <time> on the page, before the table's dates.
    made = browser.evaluate(
        "(() => { const t = document.querySelector('main > p time');"
        " return t ? [t.getAttribute('datetime'), t.textContent] : null; })()")
    times = ax_nodes(browser, "time", "main > p")
    if made is None or not times:
        problems.append("%s: no time in the accessibility tree for when the page was made" % board)
    elif not re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d([+-]\d\d:\d\d|Z)", made[0]):
        problems.append("%s: the page was made at %r, not a time with its zone offset" %
                        (board, made[0]))
    texts = " ".join(ax_name(n) for n in ax_nodes(browser, "StaticText", "main > p"))
    wanted = ("%d users are listed" % count if count > 1 else
              "1 user is listed" if count == 1 else "Nobody joined in the last 30 days")
    if wanted not in texts:
        problems.append("%s: the accessibility tree does not say %r (it reads %r)" %
                        (board, wanted, texts[:300]))


SCHEME_SCRIPT = r"""
(() => {
  const colours = e => { const s = getComputedStyle(e); return [s.color, s.backgroundColor]; };
  const cell = document.querySelector('td');
  return {body: colours(document.body), cell: cell ? colours(cell) : null,
          art: Array.from(document.querySelectorAll('pre span')).slice(0, 200).map(colours)};
})()
"""


def check_colour_schemes(browser, board, problems):
    """The text and the table follow the reader's light or dark preference; the art keeps the
    bulletin's colours in both."""
    seen = {}
    for scheme in ("light", "dark"):
        browser.command("Emulation.setEmulatedMedia",
                        {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
        seen[scheme] = browser.evaluate(SCHEME_SCRIPT)
    browser.command("Emulation.setEmulatedMedia", {"features": []})

    def light(colour):
        channels = [int(c) for c in re.findall(r"\d+", colour)[:3]]
        return sum(channels) > 3 * 128

    for scheme, want_light_ground in (("light", True), ("dark", False)):
        text, ground = seen[scheme]["body"]
        if light(ground) != want_light_ground or light(text) == want_light_ground:
            problems.append("%s: with a %s preference the page is %s on %s" %
                            (board, scheme, text, ground))
        cell = seen[scheme]["cell"]
        if cell is not None and light(cell[0]) == want_light_ground:
            problems.append("%s: with a %s preference the table's text is %s" %
                            (board, scheme, cell[0]))
    if seen["light"]["art"] != seen["dark"]["art"] or not seen["light"]["art"]:
        problems.append("%s: the art's colours change with the reader's preference" % board)


def run(args, argv, **kwargs):
    result = subprocess.run(argv, capture_output=True, text=True, timeout=120, **kwargs)
    if result.returncode != 0:
        raise RuntimeError("%s: exit %d\n%s%s" % (" ".join(argv), result.returncode,
                                                    result.stdout, result.stderr))
    return result.stdout


def make_board(args, work, name, users, bbs_name):
    """A board of its own, run once; returns (page path, JSON path)."""
    board = os.path.join(work, name)
    os.makedirs(os.path.join(board, "GT"))
    os.makedirs(os.path.join(board, "WEB"))
    with open(os.path.join(board, "GT", "GT.CNF"), "w"):
        pass
    user_file = os.path.join(board, "GT", "_USER.CTL")
    if isinstance(users, int):
        # A negative count: that many users, none of them new.
        run(args, [args.make_user_file, "2", user_file, "--mixed", str(abs(users))] +
            (["--none-selected"] if users < 0 else []))
    else:
        run(args, [args.make_user_file, "2", user_file, "--list", users])
    program = os.path.join(board, "zam")
    shutil.copy(args.zam, program)
    run(args, [args.zamcfg, "set", program, "gt_version=2", "include_days=30", "sort_order=1",
               "bbs_name=" + bbs_name, "ascii_path=NONE", "ansi_path=NONE", "clear_screen=N"])
    page = os.path.join(board, "WEB", "index.html")
    env = dict(os.environ, ZAM_DRIVE_C=board, GTPATH="C:\\GT")
    run(args, [program, "-q", "--html", page, "--json", os.path.join(board, "WEB", "list.json")],
        env=env)
    return page


def main(argv):
    parser = argparse.ArgumentParser()
    for option in ("--zam", "--zamcfg", "--make-user-file", "--demo-users", "--long-names",
                   "--shots"):
        parser.add_argument(option, required=True)
    parser.add_argument("--boards", default="demo,names-30,listed-20000,nobody",
                        help="the boards to check, by name, comma-separated")
    args = parser.parse_args(argv[1:])
    wanted = args.boards.split(",")
    for tool, package in (("chromium", "chromium"), ("pdftoppm", "poppler-utils")):
        if shutil.which(tool) is None:
            print("page_layout_check: skipped: no %s (Debian package %s)" % (tool, package),
                  file=sys.stderr)
            return 77
    os.makedirs(args.shots, exist_ok=True)
    work = tempfile.mkdtemp(prefix="zam-page-layout-")
    problems = []
    try:
        boards = [
            (name, make_board(args, work, name, users, bbs_name), bbs_name, count)
            for name, users, bbs_name, count in (
                ("demo", args.demo_users, "The Demo Board", 9),
                ("names-30", args.long_names, "The Board Of Thirty Characters", 4),
                ("listed-20000", 200000, "Twenty Thousand", 20000),
                ("nobody", -100, "The Quiet Board", 0),
            ) if name in wanted
        ]
        browser = Browser()
        try:
            browser.command("Page.enable")
            for board, page, bbs_name, count in boards:
                # Each board has the browser's whole time limit: the largest takes seconds
                # for each load.
                browser.deadline = time.monotonic() + BOARD_TIMEOUT_S
                started = time.monotonic()
                url = "file://" + os.path.abspath(page)
                art = check_widths(browser, board, url, args.shots if board == "demo" else None,
                                   problems, art=True)
                browser.command("Page.navigate", {"url": url})
                browser.wait_event("Page.loadEventFired")
                title = "New Users Joining %s In The Past 30 Days" % bbs_name
                check_accessibility(browser, board, title, count, problems)
                if board == "demo":
                    check_colour_schemes(browser, board, problems)
                printed = check_print(browser, board, work, problems,
                                      as_pdf=board != "listed-20000")
                print("page_layout_check: %s (%.1f s): %s; printed %d%% white, %d dark pixels" %
                      (board, time.monotonic() - started,
                       ", ".join("%s: %d descenders and %d joins" % (name, *found)
                                 for name, found in art.items() if found), *printed))
        finally:
            browser.close()
    except BrowserError as error:
        print("page_layout_check: %s" % error, file=sys.stderr)
        return 2
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for problem in problems[:40]:
        print("page_layout_check: " + problem, file=sys.stderr)
    print("page_layout_check: %s; screenshots of the demo board in %s" %
          ("every check passed" if not problems else "%d problems" % len(problems), args.shots))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
