# Sources that cannot share a unity unit with the other sources of their
# target, because a helper of their own (anonymous namespace, file-static or
# macro) has the name of something another source of the target defines or
# includes. Either the unit fails to compile, or an overload of the neighbour
# quietly takes the helper's calls. tools/unity_clashes.py lists the sources
# that still have to be added here. Each still builds on its own; paths are
# from the source root.
set(KORVEL_UNITY_EXCLUDED)
