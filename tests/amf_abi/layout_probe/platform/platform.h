// What the AMF declarations take from the platform layer, as a Windows build defines it, for
// laying the declarations out with a compiler that has no Windows headers (layout_check.cpp).
#pragma once

typedef long LONG;
typedef wchar_t WCHAR;
#define W(text) L##text
