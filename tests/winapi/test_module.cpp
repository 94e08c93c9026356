// The module that library_test.cpp loads: one exported function with a known answer.
extern "C" __attribute__((visibility("default"))) int winapi_test_module_answer() { return 42; }
