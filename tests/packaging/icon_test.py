#!/usr/bin/env python3
"""The icons: the files in the tree are what packaging/make-icon.py writes, and the
scalable icon, drawn by a real SVG renderer (rsvg-convert), is the large PNG icons'
picture: at 128 and 256 pixels at most 1 % of the pixels differ by more than 10 %
(the edges, which the PNGs' box filter and the renderer smooth a little differently).

Usage: icon_test.py MAKE_ICON ICON_FOLDER
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
from harness import check  # noqa: E402

make_icon, icons = sys.argv[1:3]

def main():
    done = subprocess.run([sys.executable, make_icon, "--check"], capture_output=True, text=True)
    check(done.returncode == 0, f"make-icon.py --check passes: {done.stdout}{done.stderr}")

    with tempfile.TemporaryDirectory() as scratch:
        for size in (128, 256):
            drawn = os.path.join(scratch, f"svg-{size}.png")
            subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", drawn,
                            os.path.join(icons, "talvo.svg")], check=True)
            png = os.path.join(icons, f"talvo-{size}.png")
            result = subprocess.run(["compare", "-metric", "AE", "-fuzz", "10%", drawn, png, "null:"],
                                    capture_output=True, text=True)
            check(result.returncode in (0, 1), f"compare compares the pictures: {result.stderr}")
            differing = int(float(result.stderr.split()[0]))
            share = differing / (size * size)
            print(f"{size} px: {differing} pixels ({share:.2%}) differ by more than 10 %")
            check(share <= 0.01, f"at {size} px the SVG differs from talvo-{size}.png in at most 1 % of "
                                 f"the pixels, not {share:.2%}")
    print("the icons are the generator's, and the SVG is the PNGs' picture")


harness.run(main)
