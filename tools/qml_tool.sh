#!/bin/sh
# The launcher of a QML module folder's build tools (cmake/korvel.cmake):
#   qml_tool.sh <python> <command> [arguments...]
# Every tool runs with rcc's override of the files' times; qmlcachegen goes
# through qml_tool.py, which puts its output in one order. The rest start as
# they are, without an interpreter's start-up on each.
python=$1
shift
export QT_RCC_SOURCE_DATE_OVERRIDE=1
case $1 in
  */qmlcachegen) exec "$python" -S "$(dirname "$0")/qml_tool.py" "$@" ;;
esac
exec "$@"
