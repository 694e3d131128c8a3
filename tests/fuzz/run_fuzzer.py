"""Runs a fuzz target for a few seconds on its starting inputs, as part of the tests.

Usage: run_fuzzer.py FUZZ-TARGET CORPUS-FOLDER

A target that was not built (no clang) makes the test skipped (exit 77). New inputs go to a
folder of their own, so that the committed ones stay as they are; a finding is shown.
"""

import os
import subprocess
import sys
import tempfile

SKIPPED = 77


def main(target, corpus):
    if not os.access(target, os.X_OK):
        print(f"{target} was not built (clang and libFuzzer are needed): skipped",
              file=sys.stderr)
        return SKIPPED
    with tempfile.TemporaryDirectory() as found:
        # libFuzzer's own exit code for a finding is 77, which would read as skipped.
        status = subprocess.call([
            target, "-max_total_time=4", "-timeout=10", "-rss_limit_mb=4096",
            "-print_final_stats=1", "-error_exitcode=1", "-timeout_exitcode=1",
            f"-artifact_prefix={found}/", found, corpus])
        for name in sorted(os.listdir(found)):
            if name.startswith(("crash-", "timeout-", "leak-", "oom-")):
                with open(os.path.join(found, name), "rb") as finding:
                    print(f"failing input {name}: {finding.read()!r}")
    return status


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
