#!/usr/bin/env bash
# Starts the built program.
set -euo pipefail
exec "$1"
