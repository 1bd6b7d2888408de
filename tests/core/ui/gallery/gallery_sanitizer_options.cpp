// Qt's folder dialog leaves a few of its textures behind each time it draws
// (allocated and lost wholly inside Qt Quick and its dialogs). The one test
// that draws it, the ownerless folder dialog, is the only place where
// LeakSanitizer passes over what it lost; every other leak of the program,
// that test's own included when Qt is not what lost it, is still reported.
// Qt is built without frame pointers, so a leak's stack reaches the test only
// when the sanitizer unwinds each allocation the slow way.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:GalleryTest::anOwnerlessFolderDialogIsDrawnInAWindowOfItsOwn\n";
}
#endif
