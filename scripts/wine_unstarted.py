#!/usr/bin/env python3
"""Sorts the failures of a ctest run under Wine (its --output-junit file).

Now and then Wine fails to start a test's process at all: it ends with status
1 at once, having printed nothing. Such a test may run once more. Any other
failure is the test's own, and is not forgiven.

Prints one line per test that did not pass, a tab between the verdict and the
test's name:
  unstarted NAME   failed at once with no output: Wine did not start it
  failed    NAME   anything else (output, a longer run, a time-out, an
                   executable ctest could not find)
Tests skipped by their own word (SKIP_REGULAR_EXPRESSION) and disabled tests
print nothing. Exits 0 when the file could be read, 2 when not.

Usage: wine_unstarted.py JUNIT_FILE
"""

import sys
import xml.etree.ElementTree as ET

# Wine's failed starts take about 0.02 s; a test that ran, even one that
# crashed at once, takes longer and nearly always prints something.
UNSTARTED_SECONDS = 0.5


def verdicts(path):
    for case in ET.parse(path).getroot().iter("testcase"):
        name = case.get("name")
        status = case.get("status")
        output = case.findtext("system-out") or ""
        if status in ("run", "disabled"):
            continue
        if status == "notrun":
            skipped = case.find("skipped")
            if skipped is not None and skipped.get("message") == "SKIP_REGULAR_EXPRESSION_MATCHED":
                continue
            yield "failed", name
        elif status == "fail" and not output.strip() and float(case.get("time", "inf")) < UNSTARTED_SECONDS:
            yield "unstarted", name
        else:
            yield "failed", name


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        found = list(verdicts(sys.argv[1]))
    except (OSError, ET.ParseError) as e:
        print(f"wine_unstarted: cannot read {sys.argv[1]}: {e}", file=sys.stderr)
        return 2
    for verdict, name in found:
        print(f"{verdict}\t{name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
