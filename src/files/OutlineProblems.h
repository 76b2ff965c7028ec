// SPDX-License-Identifier: MIT
#pragma once

#include "files/OutlineCheck.h"

#include <QString>

#include <vector>

// The words for each kind of problem that a check finds, one line each, shared by
// `quorvane-outline check` and the editor's F7, so that both name a problem alike.
QString unplacedProblem(int vertex);
QString repeatedProblem(int vertex, const std::vector<quorvane::Vertex> &vertices);
QString tooFewDistinctProblem(int distinct);
QString contactProblem(const quorvane::EdgeContact &contact, const std::vector<quorvane::Vertex> &vertices);
QString outsideProblem(int vertex, const std::vector<quorvane::Vertex> &vertices, PictureSize picture);

// Where two edges meet: a point (x1, y1), or the ends of the stretch they share.
struct ContactPlace {
    double x1, y1, x2, y2;
};
ContactPlace contactPlace(const quorvane::EdgeContact &contact, const std::vector<quorvane::Vertex> &vertices);

// One problem of a report: the first vertex it concerns, and its words.
struct OutlineProblem {
    int vertex = 0;
    QString text;

    bool operator==(const OutlineProblem &) const = default;
};

// Every problem of the report (each meeting of edges the search listed), ordered by the first
// vertex each concerns; those of one vertex in the order check prints them.
std::vector<OutlineProblem> outlineProblems(const OutlineReport &report, const std::vector<quorvane::Vertex> &vertices);
