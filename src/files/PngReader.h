// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

#include <stop_token>

class QFile;

// Reads a PNG file with libspng, each row straight into the 32-bit picture (Format_RGB32, or
// Format_ARGB32_Premultiplied when it has alpha), 16-bit channels narrowed on the way: the
// picture is the only large thing the load holds. Ancillary chunks (text, profiles, time...)
// are passed over unread, whatever their number or size. The budget is checked from the header.
// Throws ToolkitError: invalid picture on refusal or damage, a cancelled dialog when `stop` asks.
QImage readPng(QFile &file, const std::stop_token &stop);
