// SPDX-License-Identifier: MIT
#include "Export.h"

#include <algorithm>

namespace {

// Turns an outline's integer vertices, or its convex pieces, into the text of one of several file
// formats without any floating-point step. The public export functions first put each vertex
// through place, which moves, flips and scales it into units of 10^-18, and then hand the placed
// points to one writer for each format. The writers share text, which prints such a value with
// just the digits it needs. Pieces come as lists of indices into the same vertices, so they are
// placed exactly as the whole outline is. The results are returned as strings; nothing here
// touches a file.
constexpr Int128 Nano = 1'000'000'000;

// A placed coordinate: value / 10^18.
struct Exact {
    Int128 value = 0;
};

// The order that std::min and std::max use in svg. Both sides have the same denominator, so
// comparing the values is enough.
bool operator<(Exact a, Exact b)
{
    return a.value < b.value;
}

// Prints the shortest exact decimal: 1230000000000000000 gives whole 1 and fraction
// 230000000000000000, and so "1.23". A whole number gets no point at all, which floatLiteral
// relies on.
std::string text(Exact number)
{
    // The sign is taken off first, because % on a negative number gives negative digits, and kept
    // apart, because -0.5 has a whole part of 0 that could not carry it. Zero is not negative, so
    // a flipped 0 prints as "0", never "-0".
    Int128 v = number.value;
    const bool negative = v < 0;
    if (negative)
        v = -v;
    constexpr Int128 unit = Nano * Nano;
    auto whole = v / unit;
    auto fraction = v % unit;
    std::string digits;
    // The loop runs at least once, so that 0.5 prints as "0.5" and not ".5".
    do {
        digits.insert(digits.begin(), char('0' + int(whole % 10)));
        whole /= 10;
    } while (whole != 0);
    // The fraction is written into 18 places from the right, which keeps its leading zeros: 0.05
    // becomes "050000000000000000" before the trailing zeros go. As it is not 0 here, a digit to
    // stop at is always found.
    if (fraction != 0) {
        std::string tail(18, '0');
        for (int i = 17; i >= 0; --i, fraction /= 10)
            tail[size_t(i)] = char('0' + int(fraction % 10));
        tail.erase(tail.find_last_not_of('0') + 1);
        digits += '.' + tail;
    }
    return (negative ? "-" : "") + digits;
}

// The coordinate is raised to billionths to match the origin; multiplying by the scale, also in
// billionths, gives the 10^-18 units of Exact. Coordinate 3 with origin 0.5 and scale 2:
// 3000000000 - 500000000 = 2500000000, times 2000000000 is 5 * 10^18, printed as "5", or "-5" when
// flipped. With an origin and a scale from parseDecimal, each under 10^9 in size, the product
// stays below 4 * 10^36, and Int128 holds about 1.7 * 10^38.
Exact place(int32_t coordinate, const Decimal &origin, const Decimal &scale, bool flip)
{
    Int128 moved = Int128(coordinate) * Nano - origin.nanos;
    if (flip)
        moved = -moved;
    return {moved * scale.nanos};
}

struct PlacedPoint {
    Exact x, y;
};

// The flip is for Y alone, while a negative scale turns both axes, so the smaller image coordinate
// need not be the smaller placed one.
PlacedPoint place(int32_t x, int32_t y, const Placement &how)
{
    return {place(x, how.originX, how.scale, false), place(y, how.originY, how.scale, how.flipY)};
}

PlacedPoint place(quorvane::Vertex p, const Placement &how)
{
    return place(p.x, p.y, how);
}

std::string json(const std::vector<PlacedPoint> &points)
{
    std::string out = "[";
    // The choice is wrapped in std::string because two string literals cannot be added. With no
    // points the array comes out empty but still closed.
    for (size_t i = 0; i < points.size(); ++i)
        out += std::string(i ? ",\n" : "\n") + "  [" + text(points[i].x) + ", " + text(points[i].y) + "]";
    return out + "\n]\n";
}

// Rows and header end in CR LF, the line ending that RFC 4180 gives for CSV.
std::string csv(const std::vector<PlacedPoint> &points)
{
    std::string out = "x,y\r\n";
    for (const PlacedPoint &p : points)
        out += text(p.x) + "," + text(p.y) + "\r\n";
    return out;
}

std::string godot(const std::vector<PlacedPoint> &points)
{
    std::string out = "[gd_scene format=3]\n\n[node name=\"CollisionPolygon2D\" type=\"CollisionPolygon2D\"]\n"
                      "polygon = PackedVector2Array(";
    // The array is flat, x and y in turn: (1, 2) and (3, 4) give "1, 2, 3, 4". The first point is
    // not repeated at the end.
    for (size_t i = 0; i < points.size(); ++i)
        out += (i ? ", " : "") + text(points[i].x) + ", " + text(points[i].y);
    return out + ")\n";
}

// The stroke is 1 wide and centred on the outline; the document is drawn at one unit a pixel.
constexpr Exact HalfStroke{Nano * Nano / 2};

// frame: the corners of what the document shows; padded, by half the stroke all round, so
// that the stroke along the frame's edges is drawn whole, and an outline of one vertex or
// along one line still has a document of some width and height.
std::string svg(const std::vector<PlacedPoint> &points, std::vector<PlacedPoint> frame, bool padded)
{
    // The frame must hold at least one point. Its corners may come in any order: a picture of 10
    // by 20 flipped about 0 has the corners (0, 0) and (10, -20), so the top is -20, the bottom 0
    // and the height 20.
    Exact left = frame[0].x, right = frame[0].x, top = frame[0].y, bottom = frame[0].y;
    for (const PlacedPoint &p : frame) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // A single vertex at (3, 4) gets left 2.5, top 3.5 and a width and height of 1.
    if (padded) {
        left.value -= HalfStroke.value;
        top.value -= HalfStroke.value;
        right.value += HalfStroke.value;
        bottom.value += HalfStroke.value;
    }
    const std::string width = text({right.value - left.value}), height = text({bottom.value - top.value});
    // exportPieces cuts this document apart at "  <polygon" and "</svg>", so the indent before the
    // polygon and the closing tag must stay as they are, or change there too.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
                      + width + "\" height=\"" + height + "\" viewBox=\"" + text(left) + " " + text(top) + " "
                      + width + " " + height + "\">\n  <polygon points=\"";
    for (size_t i = 0; i < points.size(); ++i)
        out += (i ? " " : "") + text(points[i].x) + "," + text(points[i].y);
    return out + "\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"1\" vector-effect=\"non-scaling-stroke\"/>\n</svg>\n";
}

using Pieces = std::vector<std::vector<PlacedPoint>>;

// Makes a name fit for a double-quoted attribute. Going character by character means that the
// ampersands it writes are not escaped a second time.
std::string xmlText(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string box2dJson(const Pieces &pieces)
{
    std::string out = "{\n  \"fixtures\": [";
    for (size_t k = 0; k < pieces.size(); ++k) {
        out += std::string(k ? "," : "") + "\n    {\"shape\": \"polygon\", \"vertices\": [";
        for (size_t i = 0; i < pieces[k].size(); ++i)
            out += std::string(i ? ", " : "") + "{\"x\": " + text(pieces[k][i].x) + ", \"y\": " + text(pieces[k][i].y) + "}";
        out += "]}";
    }
    return out + "\n  ]\n}\n";
}

// "12" is no float literal in C++: "12.0f".
std::string floatLiteral(Exact number)
{
    const std::string digits = text(number);
    return digits + (digits.find('.') == std::string::npos ? ".0f" : "f");
}

std::string box2dCpp(const Pieces &pieces)
{
    // The corners of all pieces go into one flat array, and counts says how many belong to each.
    // Pieces of 3 and 4 corners give seven corners and counts {3, 4}, and the written loop starts
    // its second shape at corners + 3.
    std::string corners, counts;
    size_t total = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        counts += std::string(k ? ", " : "") + std::to_string(pieces[k].size());
        // total runs on across pieces, so the comma also lands between the last corner of one
        // piece and the first of the next.
        for (const PlacedPoint &p : pieces[k])
            corners += std::string(total++ ? ",\n" : "") + "        {" + floatLiteral(p.x) + ", " + floatLiteral(p.y) + "}";
    }
    return "// Written by quorvane-outline: " + std::to_string(pieces.size()) + " convex fixtures of at most "
           "b2_maxPolygonVertices corners.\n"
           "#include <box2d/box2d.h>\n\n"
           "inline void addCollisionFixtures(b2Body *body, float density = 0.0f)\n{\n"
           "    static const b2Vec2 corners[] = {\n" + corners + "};\n"
           "    static const int32 counts[] = {" + counts + "};\n"
           "    const b2Vec2 *next = corners;\n"
           "    for (const int32 count : counts) {\n"
           "        b2PolygonShape shape;\n"
           "        shape.Set(next, count);\n"
           "        body->CreateFixture(&shape, density);\n"
           "        next += count;\n"
           "    }\n}\n";
}

std::string matterJson(const Pieces &pieces)
{
    std::string out = "[";
    for (size_t k = 0; k < pieces.size(); ++k) {
        out += std::string(k ? ",\n" : "\n") + "  [";
        for (size_t i = 0; i < pieces[k].size(); ++i)
            out += std::string(i ? ", " : "") + "{\"x\": " + text(pieces[k][i].x) + ", \"y\": " + text(pieces[k][i].y) + "}";
        out += "]";
    }
    return out + "\n]\n";
}

// An image-collection tileset of one tile: Tiled keeps a tile's collision in its object group.
std::string tiledTileset(const Pieces &polygons, const PictureSize &picture, const std::string &pictureName)
{
    const std::string w = std::to_string(picture.width), h = std::to_string(picture.height);
    // The tileset's name is the picture's file name without folders, cut at either kind of slash,
    // and without its last extension: "art/rock.big.png" gives "rock.big". A name with no dot is
    // kept whole, since substr takes npos as "to the end". The image source below still uses the
    // full name.
    std::string name = pictureName.substr(pictureName.find_last_of("/\\") == std::string::npos ? 0 : pictureName.find_last_of("/\\") + 1);
    name = name.substr(0, name.find_last_of('.'));
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<tileset version=\"1.8\" name=\"" + xmlText(name) + "\" tilewidth=\"" + w + "\" tileheight=\"" + h
                      + "\" tilecount=\"1\" columns=\"0\">\n"
                        " <grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/>\n"
                        " <tile id=\"0\">\n"
                        "  <image width=\"" + w + "\" height=\"" + h + "\" source=\"" + xmlText(pictureName) + "\"/>\n"
                        "  <objectgroup draworder=\"index\" id=\"2\">\n";
    for (size_t k = 0; k < polygons.size(); ++k) {
        // Tiled reads polygon points relative to their object, so with each object at 0, 0 the
        // placed coordinates stand unchanged. Object ids count from 1.
        out += "   <object id=\"" + std::to_string(k + 1) + "\" x=\"0\" y=\"0\">\n    <polygon points=\"";
        for (size_t i = 0; i < polygons[k].size(); ++i)
            out += (i ? " " : "") + text(polygons[k][i].x) + "," + text(polygons[k][i].y);
        out += "\"/>\n   </object>\n";
    }
    return out + "  </objectgroup>\n </tile>\n</tileset>\n";
}

// Godot 4's text resource: each edge as the pair of its ends.
std::string godotConcaveShape(const std::vector<PlacedPoint> &points)
{
    std::string out = "[gd_resource type=\"ConcavePolygonShape2D\" format=3]\n\n[resource]\nsegments = PackedVector2Array(";
    for (size_t i = 0; i < points.size(); ++i) {
        // The remainder joins the last vertex back to the first, so n vertices give n segments: a,
        // b, c are written as ab, bc, ca.
        const PlacedPoint &a = points[i], &b = points[(i + 1) % points.size()];
        out += (i ? ", " : "") + text(a.x) + ", " + text(a.y) + ", " + text(b.x) + ", " + text(b.y);
    }
    return out + ")\n";
}

std::string jsonPieces(const Pieces &pieces)
{
    std::string out = "[";
    for (size_t k = 0; k < pieces.size(); ++k) {
        out += std::string(k ? ",\n" : "\n") + "  [";
        for (size_t i = 0; i < pieces[k].size(); ++i)
            out += std::string(i ? ", " : "") + "[" + text(pieces[k][i].x) + ", " + text(pieces[k][i].y) + "]";
        out += "]";
    }
    return out + "\n]\n";
}

// Pieces are numbered from 0, in the order given.
std::string csvPieces(const Pieces &pieces)
{
    std::string out = "piece,x,y\r\n";
    for (size_t k = 0; k < pieces.size(); ++k)
        for (const PlacedPoint &p : pieces[k])
            out += std::to_string(k) + "," + text(p.x) + "," + text(p.y) + "\r\n";
    return out;
}

// A static body whose collision is one convex polygon for each piece.
std::string godotPieces(const Pieces &pieces)
{
    std::string out = "[gd_scene format=3]\n\n[node name=\"StaticBody2D\" type=\"StaticBody2D\"]\n";
    for (size_t k = 0; k < pieces.size(); ++k) {
        // Sibling nodes in a Godot scene need different names: the first has no number, the second
        // ends in an extra 2, the third in 3.
        out += "\n[node name=\"CollisionPolygon2D" + std::string(k ? std::to_string(k + 1) : "")
               + "\" type=\"CollisionPolygon2D\" parent=\".\"]\npolygon = PackedVector2Array(";
        for (size_t i = 0; i < pieces[k].size(); ++i)
            out += (i ? ", " : "") + text(pieces[k][i].x) + ", " + text(pieces[k][i].y);
        out += ")\n";
    }
    return out;
}

} // namespace

// Reads a sign, whole digits and an optional fraction, and judges the result only once it can go
// no further. "-3.25" has whole 3 and fraction 25 with two digits; seven more factors of 10 make
// that 250000000, and the result is -3250000000 billionths.
std::optional<Decimal> parseDecimal(std::string_view text)
{
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    Int128 whole = 0, fraction = 0;
    int wholeDigits = 0, fractionDigits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++wholeDigits)
        whole = whole * 10 + (text[at] - '0');
    if (at < text.size() && text[at] == '.')
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++fractionDigits)
            fraction = fraction * 10 + (text[at] - '0');
    // Anything left unread, as in "1e3" or "2 ", is refused, and so are "", "-" and ".", which
    // have no digit. One side of the point may be empty: ".5" and "5." pass. Leading zeros count
    // towards the 9 digits.
    if (at != text.size() || wholeDigits + fractionDigits == 0 || wholeDigits > 9
        || fractionDigits > Decimal::FractionDigits)
        return std::nullopt;
    for (int i = fractionDigits; i < Decimal::FractionDigits; ++i)
        fraction *= 10;
    // The sign goes on the sum, not on the whole part, or "-0.5" would lose it.
    const Int128 nanos = whole * Nano + fraction;
    return Decimal{negative ? -nanos : nanos};
}

// Tiled is left out because exportForEngine can also give it the whole outline as one polygon, and
// GodotShape because it is written from the outline's edges and ignores pieces.
bool piecesOnly(ExportFormat format)
{
    return format == ExportFormat::Box2d || format == ExportFormat::Box2dCpp || format == ExportFormat::Matter;
}

// Names must match exactly, in lower case; any other gives nullopt.
std::optional<ExportFormat> exportFormatNamed(std::string_view name)
{
    if (name == "box2d")
        return ExportFormat::Box2d;
    if (name == "box2d-cpp")
        return ExportFormat::Box2dCpp;
    if (name == "matter")
        return ExportFormat::Matter;
    if (name == "tiled")
        return ExportFormat::Tiled;
    if (name == "godot-shape")
        return ExportFormat::GodotShape;
    if (name == "json")
        return ExportFormat::Json;
    if (name == "svg")
        return ExportFormat::Svg;
    if (name == "csv")
        return ExportFormat::Csv;
    if (name == "godot")
        return ExportFormat::Godot;
    return std::nullopt;
}

// An engine format has no case in the switch and would come out as SVG; those formats belong to
// exportForEngine.
std::string exportOutline(const std::vector<quorvane::Vertex> &vertices, ExportFormat format,
                          const Placement &placement, std::optional<PictureSize> picture)
{
    std::vector<PlacedPoint> points;
    points.reserve(vertices.size());
    for (quorvane::Vertex v : vertices)
        points.push_back(place(v, placement));
    switch (format) {
    case ExportFormat::Json:
        return json(points);
    case ExportFormat::Csv:
        return csv(points);
    case ExportFormat::Godot:
        return godot(points);
    case ExportFormat::Svg:
        break;
    }
    // Without a picture the outline frames itself, and needs at least one vertex for that. With
    // one, two opposite corners of the picture are placed like the vertices, so frame and outline
    // move, flip and scale together, and no padding is added.
    if (!picture)
        return svg(points, points, true);
    return svg(points, {place(0, 0, placement), place(picture->width, picture->height, placement)},
               false);
}

// Each index in pieces must be below vertices.size(), as the lookup does not check it.
std::string exportPieces(const std::vector<quorvane::Vertex> &vertices, const std::vector<std::vector<size_t>> &pieces,
                         ExportFormat format, const Placement &placement, std::optional<PictureSize> picture)
{
    Pieces placed;
    for (const auto &piece : pieces) {
        placed.emplace_back();
        for (const size_t k : piece)
            placed.back().push_back(place(vertices[k], placement));
    }
    switch (format) {
    case ExportFormat::Json:
        return jsonPieces(placed);
    case ExportFormat::Csv:
        return csvPieces(placed);
    case ExportFormat::Godot:
        return godotPieces(placed);
    case ExportFormat::Svg:
        break;
    }
    // One polygon for each piece, in a document framed as the whole outline's.
    std::string document = exportOutline(vertices, ExportFormat::Svg, placement, picture);
    // The range from start to end is the whole outline's polygon line with its newline; the
    // pieces' polygons take its place, and the header with its size and viewBox stays. Their style
    // is spelled out again below, so a change to the stroke in svg has to be made here as well.
    const size_t start = document.find("  <polygon"), end = document.find("</svg>");
    std::string polygons;
    for (const auto &piece : placed) {
        polygons += "  <polygon points=\"";
        for (size_t i = 0; i < piece.size(); ++i)
            polygons += (i ? " " : "") + text(piece[i].x) + "," + text(piece[i].y);
        polygons += "\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"1\" vector-effect=\"non-scaling-stroke\"/>\n";
    }
    return document.substr(0, start) + polygons + document.substr(end);
}

// Places both the pieces and the whole outline, since the format decides which is used. Formats
// that are not for engines give an empty string. As in exportPieces, the indices must lie within
// vertices.
std::string exportForEngine(const std::vector<quorvane::Vertex> &vertices, const std::vector<std::vector<size_t>> &pieces,
                            ExportFormat format, const Placement &placement, std::optional<PictureSize> picture,
                            const std::string &pictureName)
{
    Pieces placed;
    for (const auto &piece : pieces) {
        placed.emplace_back();
        for (const size_t k : piece)
            placed.back().push_back(place(vertices[k], placement));
    }
    std::vector<PlacedPoint> whole;
    for (const quorvane::Vertex v : vertices)
        whole.push_back(place(v, placement));
    switch (format) {
    case ExportFormat::Box2d:
        return box2dJson(placed);
    case ExportFormat::Box2dCpp:
        return box2dCpp(placed);
    case ExportFormat::Matter:
        return matterJson(placed);
    case ExportFormat::Tiled:
        // With no pieces the outline becomes the only polygon, so the tile still gets one
        // collision object. Without a picture size, a default PictureSize supplies the width and
        // height.
        return tiledTileset(placed.empty() ? Pieces{whole} : placed, picture.value_or(PictureSize{}), pictureName);
    case ExportFormat::GodotShape:
        return godotConcaveShape(whole);
    default:
        return {};
    }
}
