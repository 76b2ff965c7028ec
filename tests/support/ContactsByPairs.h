// SPDX-License-Identifier: MIT
#pragma once

#include <quorvane/collision_geometry.hpp>

#include <cstddef>
#include <vector>

// What quorvane::find_contacts finds, by testing every pair of edges in order, O(n^2): the
// measure the sweep is held against. Stops at the first limit + 1 pairs in that order.
quorvane::ContactSearch contactsByPairs(const std::vector<quorvane::Vertex> &outline, std::size_t limit);
