// SPDX-License-Identifier: MIT
#pragma once

#include "OutlineCheck.h"

#include <quorvane/collision_reader.hpp>

#include <QByteArray>
#include <QString>

// What check prints: one finding a line for people, or one JSON object for scripts. A
// malformed file is its one problem.
QByteArray checkText(const QString &fileName, const OutlineReport &report, const std::vector<quorvane::Vertex> &vertices);
QByteArray checkJson(const QString &fileName, const OutlineReport &report, const std::vector<quorvane::Vertex> &vertices);
// check's words for vertex i still at (0, 0), which export refuses in the same words.
QString unplacedProblem(int vertex);
QByteArray formatErrorText(const QString &fileName, const quorvane::CollisionError &error);
QByteArray formatErrorJson(const QString &fileName, const quorvane::CollisionError &error);
