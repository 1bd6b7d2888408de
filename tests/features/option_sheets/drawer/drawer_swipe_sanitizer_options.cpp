// Qt 6.4's swipe delegate makes the item it builds from `swipe.right` the
// first time a row is swiped indestructible, and nothing frees it: that item
// and its bindings outlive the drawer (a bare swipe delegate on a window
// shows it). Allocation and loss lie inside Qt Quick, but the item is made in
// the stack of whatever swiped. The one test that swipes a row is the only
// place where LeakSanitizer passes over what is lost (so a loss of that
// test's own would pass too); every other leak of the program is still
// reported. Qt is built without frame pointers, so a leak's stack reaches the
// test only when the sanitizer unwinds each allocation the slow way.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:ExtractionHistoryDrawerTest::deletingAndClearing\n";
}
#endif
