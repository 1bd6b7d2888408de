// Qt WebEngine's Chromium frees some of its own objects through a sized
// delete that names another size: allocation and release both lie inside
// libQt6WebEngineCore, which is not instrumented and not ours to change. Under
// AddressSanitizer this one program, the one that closes web views, leaves
// that single check off; every other check stays on, and an ASAN_OPTIONS of
// the caller still has the last word.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif
