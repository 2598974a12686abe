#!/usr/bin/env python3
"""Runs kestrova-guide on small guides and checks the PDFs it writes."""
import os
import re
import subprocess
import sys
import tempfile

tool = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(*args):
    return subprocess.run([tool, *args], capture_output=True, text=True, timeout=30)


def page_count(pdf):
    return len(re.findall(rb"/Type\s*/Page\b(?!s)", pdf))


with tempfile.TemporaryDirectory() as tmp:
    guide = os.path.join(tmp, "guide.md")
    pdf_path = os.path.join(tmp, "guide.pdf")

    with open(guide, "w", encoding="utf-8") as f:
        f.write("# Kestrova Quick Guide\n\nA *short* text with a table:\n\n"
                "| message | meaning |\n|---|---|\n| TIMEOUT ERROR | no answer |\n")
    result = run(guide, pdf_path)
    check(result.returncode == 0, f"short guide: exit {result.returncode}, {result.stderr}")
    with open(pdf_path, "rb") as f:
        pdf = f.read()
    check(pdf.startswith(b"%PDF-"), "short guide: not a PDF")
    check(page_count(pdf) == 1, f"short guide: {page_count(pdf)} pages, expected 1")
    check(not os.path.exists(pdf_path + ".part"), "short guide: the partial file stayed")

    # A long guide flows onto further pages.
    with open(guide, "w", encoding="utf-8") as f:
        f.write("# Long\n\n" + "".join(f"Paragraph {i} of a long guide.\n\n" for i in range(400)))
    result = run(guide, pdf_path)
    with open(pdf_path, "rb") as f:
        pdf = f.read()
    check(result.returncode == 0 and page_count(pdf) > 3, f"long guide: {page_count(pdf)} pages")

    # A missing guide fails with a message and leaves the old PDF alone.
    result = run(os.path.join(tmp, "missing.md"), pdf_path)
    check(result.returncode == 1 and "cannot read" in result.stderr, f"missing guide: {result.returncode} {result.stderr}")
    with open(pdf_path, "rb") as f:
        check(f.read() == pdf, "missing guide: the earlier PDF changed")

    result = run(guide)
    check(result.returncode == 2 and "usage" in result.stderr, "one argument: no usage message")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
