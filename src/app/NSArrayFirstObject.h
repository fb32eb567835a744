#pragma once
// The first element of a list, or none when it is empty.
#include <optional>
#include <vector>

template <class T>
std::optional<T> firstObject(const std::vector<T>& list)
{
    if (list.empty()) return std::nullopt;
    return list.front();
}
