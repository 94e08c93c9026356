// The COM apartment of the calling thread, for the COM functions of this layer.
#pragma once

namespace winapi_com {

enum class Apartment { None, SingleThreaded, MultiThreaded };

Apartment CurrentApartment();

}  // namespace winapi_com
