// A tiny library that the loader tests open at run time.
extern "C" int ProbeAnswer() { return 4242; }
