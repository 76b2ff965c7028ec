// SPDX-License-Identifier: MIT
#pragma once

#include "files/OutlineCheck.h"

#include <quorvane/collision_reader.hpp>

#include <QByteArray>
#include <QString>

// What check prints: one finding a line for people, or one JSON object for scripts. A
// malformed file is its one problem.
QByteArray checkText(const QString &fileName, const OutlineReport &report, const std::vector<quorvane::Vertex> &vertices);
QByteArray checkJson(const QString &fileName, const OutlineReport &report, const std::vector<quorvane::Vertex> &vertices);
QByteArray formatErrorText(const QString &fileName, const quorvane::CollisionError &error);
QByteArray formatErrorJson(const QString &fileName, const quorvane::CollisionError &error);
