// Moves values into and out of a std::list through the nodes of a second list of spare
// nodes, so that values that pass through a list one after another, picture after picture,
// allocate a node only while the list is longer than it ever was before. A spare node holds
// a moved-from value until it is used again.
//
// Threading: none of its own; both lists belong to the caller, under the caller's lock.
#pragma once

#include <list>
#include <utility>

namespace qdx {

// Puts the value in front of `position` of `to`, in a spare node when there is one.
template <typename T>
void InsertThrough(std::list<T>& spare, std::list<T>& to, typename std::list<T>::const_iterator position,
                   T value) {
  if (spare.empty()) {
    to.insert(position, std::move(value));
    return;
  }
  spare.front() = std::move(value);
  to.splice(position, spare, spare.begin());
}

// Appends the value to `to`, in a spare node when there is one.
template <typename T>
void AppendThrough(std::list<T>& spare, std::list<T>& to, T value) {
  InsertThrough(spare, to, to.cend(), std::move(value));
}

// Takes the front value of `from`, which must not be empty; its node becomes a spare one.
template <typename T>
T TakeFrontThrough(std::list<T>& spare, std::list<T>& from) {
  T value = std::move(from.front());
  spare.splice(spare.end(), from, from.begin());
  return value;
}

}  // namespace qdx
