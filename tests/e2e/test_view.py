"""How the documents show and type their text, with real keys in a real X server: the zoom
keys, Line Numbers across a restart, the indent Return keeps and one Ctrl+Z taking both
back, the font chosen in the real font dialog reaching every document, a dark KDE colour
scheme read the way Qt reads it, and the help window on a small screen.

Usage: test_view.py PATH-TO-quillnote [unittest options]
"""

import os
import re
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (ini_section, program_from_command_line, read_text,  # noqa: E402
                     SETTINGS_FILE, share_session, wait_until, XSession)

PREFERENCES = "Preferences"
FONT = "Font"
HELP = "Quillnote Help"
FRAME = "Quillnote 1.0"

# The colours of KDE's Breeze Dark scheme that Qt's KDE theme reads from kdeglobals.
BREEZE_DARK = """[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=252,252,252
[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252
[Colors:Tooltip]
BackgroundNormal=49,54,59
ForegroundNormal=252,252,252
[Colors:View]
BackgroundAlternate=35,38,41
BackgroundNormal=27,30,32
ForegroundInactive=161,169,177
ForegroundLink=29,153,243
ForegroundNormal=252,252,252
ForegroundVisited=155,89,182
[Colors:Window]
BackgroundNormal=42,46,50
ForegroundInactive=161,169,177
ForegroundNormal=252,252,252
[General]
ColorScheme=BreezeDark
"""

share_session(__name__, accessibility=True)


def screen_pixels(path):
    """The pixels of an XWD screenshot of a true-colour screen: (width, height, pixel) with
    pixel(x, y) giving (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks, colours = fields[14:17], fields[19]
    if bits_per_pixel not in (24, 32):
        raise AssertionError(f"screenshot with {bits_per_pixel} bits per pixel")
    start = header_size + colours * 12
    size = bits_per_pixel // 8

    def pixel(x, y):
        at = start + y * bytes_per_line + x * size
        value = int.from_bytes(data[at:at + size], "little" if byte_order == 0 else "big")
        return tuple((value & mask) >> (len(bin(mask & -mask)) - 3) for mask in masks)
    return width, height, pixel


def luminance(rgb):
    def channel(value):
        value /= 255
        return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def text_contrast(pixel, box):
    """The colour most pixels of the box have (what the text stands on) and the contrast of
    the pixel farthest from it."""
    x0, y0, width, height = box
    counts = {}
    pixels = [pixel(x, y) for y in range(y0, y0 + height) for x in range(x0, x0 + width)]
    for colour in pixels:
        counts[colour] = counts.get(colour, 0) + 1
    background = max(counts, key=counts.get)
    return background, max(contrast(colour, background) for colour in pixels)


def when(read, condition):
    """For wait_for: what read() gives, once the condition holds of it."""
    def reading():
        value = read()
        return value if condition(value) else None
    return reading


def union(boxes):
    left = min(b[0] for b in boxes)
    top = min(b[1] for b in boxes)
    right = max(b[0] + b[2] for b in boxes)
    bottom = max(b[1] + b[3] for b in boxes)
    return left, top, right - left, bottom - top


class ViewTest(unittest.TestCase):
    def settings(self, p):
        return read_text(os.path.join(p.cwd, SETTINGS_FILE))

    def wait_setting(self, p, section, key, value):
        wait_until(lambda: ini_section(self.settings(p), section).get(key) == value, 30,
                   f"{key}={value} in [{section}] of the settings file",
                   lambda: f"\nsettings file:\n{self.settings(p)}")

    def test_zoom_keys_grow_and_reset_the_text(self):
        with session.program() as p:
            app, frame, path = p.open_file("zoom.txt", "zoom me\n")
            p.focus_editor(app, frame, path)
            designed = app.character_extents(0, path)

            p.key(frame, "ctrl+equal")
            larger = app.wait_for(when(lambda: app.character_extents(0, path),
                                       lambda box: box[3] > designed[3]),
                                  what="Ctrl+= to make the text taller")
            p.key(frame, "ctrl+plus")
            app.wait_for(lambda: app.character_extents(0, path)[3] > larger[3], True,
                         "Ctrl++ to make it taller still")
            p.key(frame, "ctrl+0")
            app.wait_for(lambda: app.character_extents(0, path), designed,
                         "Ctrl+0 to bring the designed size back")
            p.key(frame, "ctrl+minus")
            app.wait_for(lambda: app.character_extents(0, path)[3] < designed[3], True,
                         "Ctrl+- to make the text smaller")
            self.assertEqual(app.document_text(path), "zoom me\n")
            p.quit(frame)

    def test_line_numbers_survive_a_restart(self):
        with session.program() as p:
            app, frame, path = p.open_file("numbered.txt", "first\nsecond\n")
            without = app.character_extents(0, path)[0]
            self.assertFalse(next(i for i in app.menu("View") if i.name == "Line Numbers").checked)

            p.key(frame, "alt+v", "u")
            numbered = app.wait_for(when(lambda: app.character_extents(0, path)[0],
                                         lambda x: x > without),
                                    what="the text to move right of the numbers")
            self.wait_setting(p, "View", "LineNumbers", "1")
            p.quit(frame)

            app, frame = p.start_frame(path)
            app.wait_for(app.document_titles, [path], "the document window")
            app.wait_for(lambda: app.character_extents(0, path)[0], numbered,
                         "the numbers' margin after the restart")
            self.assertTrue(next(i for i in app.menu("View") if i.name == "Line Numbers").checked)
            p.quit(frame)

    def test_return_keeps_the_indent_and_one_undo_takes_both_back(self):
        with session.program() as p:
            app, frame, path = p.open_file("indented.txt", "    four spaces")
            p.key(frame, "ctrl+p")
            preferences = p.wait_window(PREFERENCES)
            dialog = app.wait_for(lambda: app.dialog(PREFERENCES), what="the Preferences dialog")
            app.wait_for(lambda: app.has_state(dialog, "STATE_ACTIVE"), True,
                         "the Preferences dialog to be active")
            keep = app.one(app.find_all("ROLE_CHECK_BOX", node=dialog,
                                        name="Keep the indent of the line above"),
                           "the auto-indent check box")
            # From Cancel, Tab goes to the page tabs; Right twice turns to "Editor", whose
            # controls are the tab width, the spaces for Tab and the indent, in this order.
            p.key(preferences, "Tab", "Right", "Right")
            app.wait_for(lambda: app.has_state(keep, "STATE_SHOWING"), True, "the Editor page")
            p.key(preferences, "Tab", "Tab", "Tab")
            app.wait_for(lambda: app.has_state(keep, "STATE_FOCUSED"), True,
                         "the auto-indent check box to have the focus")
            p.key(preferences, "space", "alt+o")
            app.wait_for(lambda: [b.name for b in app.message_boxes()], [],
                         "the Preferences dialog to close")
            self.wait_setting(p, "Editor", "AutoIndent", "1")

            p.focus_editor(app, frame, path)
            p.key(frame, "ctrl+End", "Return")
            app.wait_for(lambda: app.document_text(path), "    four spaces\n    ",
                         "Return to keep the indent")
            app.wait_for(lambda: app.status_texts(path)[3], "5:2", "the caret after the indent")
            p.key(frame, "ctrl+z")
            app.wait_for(lambda: (app.document_text(path), app.status_texts(path)[1]),
                         ("    four spaces", "Unchanged"),
                         "one Ctrl+Z to take the line break and the indent back")
            p.quit(frame)

    def test_the_font_chosen_applies_to_every_open_document(self):
        with session.program() as p:
            first = p.write_file(os.path.join(p.cwd, "one.txt"), "one\n")
            second = p.write_file(os.path.join(p.cwd, "two.txt"), "two\n")
            app, frame = p.start_frame(first, second, settings="[General]\n")
            app.wait_for(lambda: sorted(app.document_titles()), [first, second],
                         "two documents")
            before = [app.character_extents(0, path) for path in (first, second)]

            p.key(frame, "alt+v", "n")
            dialog = p.wait_window(FONT, other_than=(frame,))
            # The family list searches as its name is typed; the size field takes the size.
            p.key(dialog, "alt+f", *["space" if c == " " else c for c in "DejaVu Sans Mono"])
            p.key(dialog, "alt+s", "ctrl+a", "2", "8", "Return")
            wait_until(lambda: dialog not in session.find_windows(FONT), 15,
                       "the font dialog to close")
            self.wait_setting(p, "View", "FontFamily", "DejaVu Sans Mono")
            self.assertEqual(ini_section(self.settings(p), "View").get("FontSize"), "28")

            after = app.wait_for(
                when(lambda: [app.character_extents(0, path)[2:] for path in (first, second)],
                     lambda sizes: all(s[1] > b[3] for s, b in zip(sizes, before))),
                what="both documents in the larger font")
            self.assertEqual(after[0], after[1])
            p.quit(frame)

    def test_a_dark_kde_colour_scheme_is_readable(self):
        with session.program() as p:
            # Qt's own KDE theme reads the colours from kdeglobals on a KDE desktop.
            p.write_file(os.path.join(p.home, ".config", "kdeglobals"), BREEZE_DARK)
            desktop = {"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5"}
            path = p.write_file(os.path.join(p.cwd, "dark.txt"),
                                "dark text\nsee https://example.org/dark here\n")
            app, frame = p.start_frame("-style", "Fusion", path,
                                       settings="[General]\nAutoUrlDetection=1\n",
                                       extra_env=desktop)
            app.wait_for(app.document_titles, [path], "the document window")
            p.focus_editor(app, frame, path)
            text = app.document_text(path)
            link = text.index("https")
            places = {
                "text": union([app.character_extents(i, path) for i in range(4)]),
                "link": union([app.character_extents(i, path) for i in range(link, link + 8)]),
            }
            with tempfile.TemporaryDirectory() as folder:
                shot = os.path.join(folder, "screen.xwd")

                def measured():
                    session.screenshot(shot)
                    _, _, pixel = screen_pixels(shot)
                    return {what: text_contrast(pixel, box) for what, box in places.items()}
                found = wait_until(
                    lambda: (lambda m: m if all(ratio >= 4.5 for _, ratio in m.values())
                             else None)(measured()),
                    15, "the text and the link readable on the dark background",
                    lambda: f"\nmeasured: {measured()}")
            background = found["text"][0]
            self.assertLess(luminance(background), 0.05,
                            f"the dark scheme's background, not {background}")
            p.quit(frame)

    def test_the_help_window_fits_a_small_screen(self):
        with XSession(BINARY, width=640, height=480) as small, small.program() as p:
            p.write_file(os.path.join(p.cwd, SETTINGS_FILE), "[General]\n")
            p.start()
            frame = p.wait_window(FRAME)
            p.key(frame, "F1")
            help_window = p.wait_window(HELP, other_than=(frame,))

            def outer():
                """The window with its frame, as (x, y, width, height) on the screen."""
                out = small.x(["xwininfo", "-id", str(help_window)])
                numbers = [int(re.search(rf"{name}:\s+(-?\d+)", out).group(1))
                           for name in ("Absolute upper-left X", "Absolute upper-left Y",
                                        "Width", "Height")]
                extents = small.x(["xprop", "-id", str(help_window), "_NET_FRAME_EXTENTS"],
                                  check=False)
                frame_sizes = [int(n) for n in re.findall(r"\d+", extents.partition("=")[2])]
                left, right, top, bottom = frame_sizes if len(frame_sizes) == 4 else (0,) * 4
                x, y, width, height = numbers
                return x - left, y - top, width + left + right, height + top + bottom

            x, y, width, height = wait_until(
                lambda: (lambda box: box if box[2] > 0 else None)(outer()), 15,
                "the help window's geometry")
            self.assertGreaterEqual(x, 0, outer())
            self.assertGreaterEqual(y, 0, outer())
            self.assertLessEqual(x + width, 640, outer())
            self.assertLessEqual(y + height, 480, outer())
            p.key(help_window, "alt+F4")
            p.key(frame, "alt+x")
            self.assertEqual(p.wait_exit(), 0, p.stderr())


if __name__ == "__main__":
    BINARY = program_from_command_line(__doc__)
    unittest.main()
