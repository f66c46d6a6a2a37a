#!/bin/sh
# Stands for a test that this build cannot run: ctest counts it skipped
# (exit 77) on a developer's machine and failed in continuous integration
# (CI=true), where a test that never ran must not pass unseen.
echo "$1" >&2
case "${CI:-}" in
true | 1)
    echo "CI=true: this test must run" >&2
    exit 1
    ;;
esac
exit 77
