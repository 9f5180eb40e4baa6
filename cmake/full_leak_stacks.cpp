// Linked into the sanitizer builds of the programs that run Qt's D-Bus, GLib or Evolution Data Server: they
// record each allocation's whole stack. Those libraries are built without frame pointers, so the fast
// unwinder stops at their first frame, and a leak they make (tests/leak_suppressions.txt) would then look
// like any g_malloc0 or operator new of ours. The other programs keep the fast unwinder: the full one walks
// the unwind tables on every allocation, which makes a test that stores much several times slower.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}
