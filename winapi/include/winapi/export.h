// Symbols of the winapi shared library are visible to every module of the process.
#pragma once
#define WINAPI_EXPORT __attribute__((visibility("default")))
