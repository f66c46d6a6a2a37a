#!/bin/sh
# Stands for a test that this build cannot run: ctest counts it skipped
# (exit 77) on a developer's machine and failed in continuous integration
# (CI=true), where a test that never ran must not pass unseen.
echo "$1" >&2
# CI names continuous integration unless its value says no, as in
# RequiredInCi.h.
case "$(printf '%s' "${CI:-}" | tr '[:upper:]' '[:lower:]')" in
'' | 0 | false | no) exit 77 ;;
esac
echo "CI=true: this test must run" >&2
exit 1
