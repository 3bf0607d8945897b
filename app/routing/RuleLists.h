#pragma once

#include <google/protobuf/repeated_ptr_field.h>

namespace routing {

// The edits of a custom mode's router and DNS rule lists: new rules go on top, so they are
// tried first.

template <typename Rule>
void insertAtTop(google::protobuf::RepeatedPtrField<Rule>& rules, Rule rule) {
    *rules.Add() = std::move(rule);
    for (int i = rules.size() - 1; i > 0; --i) rules.SwapElements(i, i - 1);
}

// False, and nothing changes, for a position outside the list.
template <typename Rule>
bool removeAt(google::protobuf::RepeatedPtrField<Rule>& rules, int position) {
    if (position < 0 || position >= rules.size()) return false;
    rules.DeleteSubrange(position, 1);
    return true;
}

template <typename Rule>
bool replaceAt(google::protobuf::RepeatedPtrField<Rule>& rules, int position, Rule rule) {
    if (position < 0 || position >= rules.size()) return false;
    *rules.Mutable(position) = std::move(rule);
    return true;
}

// A drag from `from` to the drop position `to`, which counts the positions before the rule is
// taken out (0 to size): from < to lowers `to` by one. False, and nothing changes, outside that.
template <typename Rule>
bool moveRule(google::protobuf::RepeatedPtrField<Rule>& rules, int from, int to) {
    if (from < 0 || from >= rules.size() || to < 0 || to > rules.size()) return false;
    if (from < to) --to;
    for (int i = from; i < to; ++i) rules.SwapElements(i, i + 1);
    for (int i = from; i > to; --i) rules.SwapElements(i, i - 1);
    return true;
}

} // namespace routing
