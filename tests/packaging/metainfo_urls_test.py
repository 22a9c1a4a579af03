#!/usr/bin/env python3
"""The metainfo's addresses: none by default, and exactly the configured home page and bug
tracker when they are set (here example.org's, with an & that must be escaped), which
appstreamcli must then still accept.

Usage: metainfo_urls_test.py DEFAULT_METAINFO WITH_URLS_METAINFO APPSTREAMCLI HOMEPAGE BUGTRACKER
"""
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
from harness import check  # noqa: E402

default, with_urls, appstreamcli, homepage, bugtracker = sys.argv[1:6]


def urls(path):
    return {u.get("type"): u.text for u in ET.parse(path).getroot().findall("url")}


def main():
    check(not urls(default), f"{default}: no address by default, not {urls(default)}")
    check(urls(with_urls) == {"homepage": homepage, "bugtracker": bugtracker},
          f"{with_urls}: the configured addresses {homepage}, {bugtracker}, not {urls(with_urls)}")
    done = subprocess.run([appstreamcli, "validate", "--no-net", with_urls], capture_output=True, text=True)
    check(done.returncode == 0, f"appstreamcli accepts the metainfo with addresses: {done.stdout}{done.stderr}")
    print("no address by default; the configured ones, valid, when set")


harness.run(main)
