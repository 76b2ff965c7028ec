// SPDX-License-Identifier: MIT
#include "support/ContactsByPairs.h"

#include <algorithm>

// Compares each edge with the ones after it, so a pair is tested once, and names the two edges of
// a contact through edges.index instead of by their places in the edge list.
quorvane::ContactSearch contactsByPairs(const std::vector<quorvane::Vertex> &outline, std::size_t limit)
{
    const quorvane::detail::OutlineEdges edges(outline);
    const std::size_t m = edges.count();
    quorvane::ContactSearch search;
    for (std::size_t j = 0; j < m; ++j)
        for (std::size_t k = j + 1; k < m; ++k)
            if (const quorvane::Contact kind = edges.problem(j, k); kind != quorvane::Contact::none) {
                // Tested only when a further contact turns up: with a limit of 2, a third contact
                // sets found to 3, while exactly two finish the loops.
                if (search.contacts.size() == limit) {
                    search.found = limit + 1;
                    search.complete = false;
                    return search;
                }
                search.contacts.push_back({edges.index[j], edges.index[k], kind});
            }
    search.found = search.contacts.size();
    return search;
}
