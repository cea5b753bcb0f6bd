"""Skips that must not hide a fault where every part is meant to run.

A part of an end-to-end run may be left out on a developer's machine that
lacks what it needs (a tmpfs of its own, a sound server); in CI (CI=true) the
same lack is a failure. The C++ tests follow the same rule (ci_skip.h).
"""

import os


def in_ci():
    """CI=true, as CI services set it."""
    return os.environ.get("CI") == "true"


def skip_unless_ci(checks, what, reason):
    """Leaves out WHAT, saying why, or in CI records it as failed in CHECKS
    (an e2e_program.Checks)."""
    if in_ci():
        checks.expect(False, what, "to run in CI", f"left out: {reason}")
    else:
        print(f"skip - {what}: {reason}", flush=True)
