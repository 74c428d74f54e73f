// The text X file of one mesh description: frames (nested by "parent"), their meshes (one rigid
// mesh a frame, or one skinned mesh over all of them), materials and animation sets with their
// events.
#include "tools/meshtool/xfile_writer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace meshtool {

namespace {

using nlohmann::json;

// Position, normal and texture coordinates lie together here, but write_mesh_body writes them as
// three separate lists in the same vertex order.
struct vertex_t {
    float x, y, z, nx, ny, nz, u, v;
};

// The index list is three times as long as face_materials; code that adds a triangle must extend
// both.
struct mesh_t {
    std::vector<vertex_t> vertices;
    std::vector<unsigned> faces; // three a face
    std::vector<unsigned> face_materials;
};

// A frame of the description: its place relative to its parent and where that puts it.
struct frame_t {
    std::string name;
    // An index into the frame list, below the frame's own index; -1 marks a root.
    int parent = -1;
    float local[3] = {0, 0, 0};
    float absolute[3] = {0, 0, 0};
    // Points into the caller's JSON, which must outlive the frame list.
    const json* spec = nullptr;
};

// `where` opens the error message, as in "box min must be a number". Numbers given as JSON strings
// are refused.
float number(const json& v, const std::string& where)
{
    if (!v.is_number())
        throw std::runtime_error(where + " must be a number");
    return v.get<float>();
}

std::vector<float> numbers(const json& v, size_t count, const std::string& where)
{
    if (!v.is_array() || v.size() != count)
        throw std::runtime_error(where + " must be " + std::to_string(count) + " numbers");
    std::vector<float> out;
    for (const json& n : v)
        out.push_back(number(n, where));
    return out;
}

// One quad (a, b, c, d counter-clockwise seen from the front, left-handed) with a normal.
void quad(mesh_t& m, const float a[3], const float b[3], const float c[3], const float d[3], const float n[3],
          float su, float sv, unsigned material)
{
    // Indices count from the start of the whole mesh, so the four new corners are offset by the
    // vertices already there.
    const unsigned base = unsigned(m.vertices.size());
    // Texture v runs downwards: the lower corners a and b get sv and the upper corners c and d get
    // 0, so the picture stands upright.
    m.vertices.push_back({a[0], a[1], a[2], n[0], n[1], n[2], 0, sv});
    m.vertices.push_back({b[0], b[1], b[2], n[0], n[1], n[2], su, sv});
    m.vertices.push_back({c[0], c[1], c[2], n[0], n[1], n[2], su, 0});
    m.vertices.push_back({d[0], d[1], d[2], n[0], n[1], n[2], 0, 0});
    // The two triangles are a, d, c and a, c, b, which run clockwise seen from the front, the
    // Direct3D front side. Reversing them would turn the face away from its normal.
    for (unsigned i : {0u, 3u, 2u, 0u, 2u, 1u})
        m.faces.push_back(base + i);
    // The material list holds one entry a triangle, so a quad adds two.
    m.face_materials.push_back(material);
    m.face_materials.push_back(material);
}

// A box becomes 24 vertices and 12 triangles. Its sides share no vertices, since each side needs
// its own normal and texture coordinates. Min must lie below max on each axis, because the corner
// order and the fixed normals rest on it.
void add_box(mesh_t& m, const json& box, unsigned materials)
{
    const auto lo = numbers(box.at("min"), 3, "box min"), hi = numbers(box.at("max"), 3, "box max");
    const unsigned material = box.value("material", 0u);
    // `materials` is the count, so with two materials 0 and 1 pass. A negative number wraps to a
    // large unsigned value and is refused as well.
    if (material >= materials)
        throw std::runtime_error("box material out of range");
    const float x0 = lo[0], y0 = lo[1], z0 = lo[2], x1 = hi[0], y1 = hi[1], z1 = hi[2];
    const float r = box.value("repeat", 1.0f);
    // Corners 0 to 3 go round the z0 side from the lower left, seen from negative z; corner i + 4
    // lies behind corner i on the z1 side.
    const float p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                           {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    const float nz0[3] = {0, 0, -1}, nz1[3] = {0, 0, 1}, nx0[3] = {-1, 0, 0}, nx1[3] = {1, 0, 0}, ny1[3] = {0, 1, 0},
                ny0[3] = {0, -1, 0};
    quad(m, p[0], p[1], p[2], p[3], nz0, r, r, material);
    // Seen from behind, high x is on the left, so this side starts at corner 5 to keep the
    // counter-clockwise order quad expects.
    quad(m, p[5], p[4], p[7], p[6], nz1, r, r, material);
    quad(m, p[4], p[0], p[3], p[7], nx0, r, r, material);
    quad(m, p[1], p[5], p[6], p[2], nx1, r, r, material);
    quad(m, p[3], p[2], p[6], p[7], ny1, r, r, material);
    quad(m, p[4], p[5], p[1], p[0], ny0, r, r, material);
}

void add_plane(mesh_t& m, const json& plane, unsigned materials)
{
    const auto lo = numbers(plane.at("min"), 2, "plane min"), hi = numbers(plane.at("max"), 2, "plane max");
    const float y = plane.value("y", 0.0f), r = plane.value("repeat", 1.0f);
    const unsigned material = plane.value("material", 0u);
    if (material >= materials)
        throw std::runtime_error("plane material out of range");
    // The pairs in min and max are x and z, so lo[1] is a z value. Seen from above, with x to the
    // right and z upwards, these corners run counter-clockwise.
    const float a[3] = {lo[0], y, lo[1]}, b[3] = {hi[0], y, lo[1]}, c[3] = {hi[0], y, hi[1]}, d[3] = {lo[0], y, hi[1]};
    const float up[3] = {0, 1, 0};
    quad(m, a, b, c, d, up, r, r, material);
}

// Walkable ground: shared corner vertices, two faces a cell, the normals averaged at the corners.
void add_grid(mesh_t& m, const json& grid, unsigned materials)
{
    const auto origin = numbers(grid.at("origin"), 2, "grid origin");
    const float cell = grid.value("cell", 1.0f);
    if (!(cell > 0))
        throw std::runtime_error("grid cell must be positive");
    const json& rows = grid.at("cells");
    if (!rows.is_array() || rows.empty())
        throw std::runtime_error("grid cells must be rows of text");
    // The first row sets the width, and the loop below refuses a row of another length.
    const size_t width = rows[0].get<std::string>().size();
    // Corners lie on the lines between rows, so there is one height more than there are rows: two
    // rows need three heights.
    std::vector<float> heights(rows.size() + 1, 0.0f);
    if (grid.contains("rowHeights"))
        heights = numbers(grid.at("rowHeights"), rows.size() + 1, "grid rowHeights");
    const unsigned base = unsigned(m.vertices.size());
    // Corners are made for the whole grid, holes included, which keeps the index formula simple.
    // Two rows of three cells give 3 * 4 = 12 vertices.
    for (size_t j = 0; j <= rows.size(); ++j)
        for (size_t i = 0; i <= width; ++i)
            m.vertices.push_back({origin[0] + cell * float(i), heights[j], origin[1] + cell * float(j), 0, 0, 0,
                                  float(i), float(j)});
    // Corners are numbered row by row with width + 1 in a row: at width 3, corner(1, 2) is base +
    // 2 * 4 + 1 = base + 9.
    auto corner = [&](size_t i, size_t j) { return base + unsigned(j * (width + 1) + i); };
    for (size_t j = 0; j < rows.size(); ++j) {
        const std::string row = rows[j].get<std::string>();
        if (row.size() != width)
            throw std::runtime_error("grid rows must be of one length");
        for (size_t i = 0; i < width; ++i) {
            const char c = row[i];
            if (c == '#' || c == ' ')
                continue;
            // An unknown character is mapped to the material count, so the next test refuses it
            // together with digits that are too high.
            const unsigned material = c == '.' ? 0u : (c >= '0' && c <= '9') ? unsigned(c - '0') : materials;
            if (material >= materials)
                throw std::runtime_error(std::string("grid cell '") + c + "' names no material");
            const unsigned a = corner(i, j), b = corner(i + 1, j), cc = corner(i + 1, j + 1), d = corner(i, j + 1);
            // Same winding as in quad, so the floor faces up.
            for (unsigned v : {a, d, cc, a, cc, b})
                m.faces.push_back(v);
            m.face_materials.push_back(material);
            m.face_materials.push_back(material);
        }
    }
    // Corner normals: the sum of the faces' normals around each corner.
    for (size_t f = 0; f < m.face_materials.size(); ++f) {
        // Triangles added before the grid have indices below base and keep the normals they were
        // given. Testing one corner is enough, because a triangle never mixes corners of two
        // shapes.
        if (m.faces[f * 3] < base)
            continue;
        vertex_t& a = m.vertices[m.faces[f * 3]];
        vertex_t& b = m.vertices[m.faces[f * 3 + 1]];
        vertex_t& c = m.vertices[m.faces[f * 3 + 2]];
        const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        // The cross product is not normalised here, so larger triangles weigh more in the sum. For
        // a flat cell of size 1, u = (0, 0, 1) and v = (1, 0, 1) give (0, 1, 0), straight up.
        const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        for (vertex_t* v : {&a, &b, &c}) {
            v->nx += nx;
            v->ny += ny;
            v->nz += nz;
        }
    }
    for (size_t v = base; v < m.vertices.size(); ++v) {
        vertex_t& x = m.vertices[v];
        const float length = std::sqrt(x.nx * x.nx + x.ny * x.ny + x.nz * x.nz);
        // Corners touched by no triangle have a zero sum; they get an upward normal instead of a
        // division by zero.
        if (length > 0) {
            x.nx /= length;
            x.ny /= length;
            x.nz /= length;
        } else {
            x.ny = 1;
        }
    }
}

// "stone.png" with the name "Floor" gives "stone#Floor.png". Without a name the texture is
// returned as it is, possibly empty, and the caller then writes no texture entry.
std::string texture_name(const json& material)
{
    std::string texture = material.value("texture", std::string());
    const std::string name = material.value("name", std::string());
    if (name.empty())
        return texture;
    // A '#' in the name would blur where the name begins, and a quote would end the quoted string
    // in the X file.
    if (name.find_first_of("#\"\\") != std::string::npos)
        throw std::runtime_error("a material name may not hold '#', '\"' or '\\'");
    // "T#M.E": the game reads the texture "T.E" and the material name "M".
    const size_t dot = texture.rfind('.');
    // The split is at the last dot, so "stone.v2.png" keeps "stone.v2" as its stem. A texture
    // without a dot gets ".png".
    const std::string stem = dot == std::string::npos ? texture : texture.substr(0, dot);
    const std::string extension = dot == std::string::npos ? ".png" : texture.substr(dot);
    return stem + "#" + name + extension;
}


constexpr double kPi = 3.14159265358979323846;

// Frame and animation names are written into the X file without quotes, so a space, a brace or a
// leading digit would break the syntax. Explicit ASCII ranges keep the test independent of the
// locale.
bool plain_name(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return !(name[0] >= '0' && name[0] <= '9');
}

// One pass is enough because a parent must come earlier in the list: its absolute place is already
// known, and a cycle cannot arise.
std::vector<frame_t> read_frames(const json& spec)
{
    const json& list = spec.at("frames");
    if (!list.is_array() || list.empty())
        throw std::runtime_error("a mesh needs frames");
    std::vector<frame_t> frames;
    std::map<std::string, int> index;
    for (const json& f : list) {
        frame_t frame;
        // The default name can serve a single frame, since a second unnamed one meets the
        // duplicate test below.
        frame.name = f.value("name", std::string("Frame"));
        if (!plain_name(frame.name))
            throw std::runtime_error("a frame name must be letters, digits and '_': " + frame.name);
        if (index.count(frame.name) != 0)
            throw std::runtime_error("two frames are named " + frame.name);
        if (f.contains("parent")) {
            const std::string parent = f.at("parent").get<std::string>();
            const auto found = index.find(parent);
            if (found == index.end())
                throw std::runtime_error("the parent " + parent + " of " + frame.name + " must come before it");
            frame.parent = found->second;
        }
        const auto at = numbers(f.value("offset", json::array({0, 0, 0})), 3, "frame offset");
        for (int k = 0; k < 3; ++k) {
            frame.local[k] = at[static_cast<size_t>(k)];
            // Frames carry no rotation here, so places simply add up: a parent at (1, 2, 0) and an
            // offset of (0, 3, 0) give (1, 5, 0).
            frame.absolute[k] = frame.local[k] + (frame.parent >= 0 ? frames[size_t(frame.parent)].absolute[k] : 0.0f);
        }
        frame.spec = &f;
        // Entered after the parent lookup, so a frame cannot name itself as its parent.
        index[frame.name] = int(frames.size());
        frames.push_back(frame);
    }
    return frames;
}

// The frame's boxes, planes and grid, relative to the frame.
mesh_t frame_geometry(const json& frame, unsigned materials)
{
    // write_mesh calls this to test for emptiness and write_frame to get the mesh it writes, so
    // the result must depend on the arguments alone.
    mesh_t m;
    for (const json& box : frame.value("boxes", json::array()))
        add_box(m, box, materials);
    for (const json& plane : frame.value("planes", json::array()))
        add_plane(m, plane, materials);
    if (frame.contains("grid"))
        add_grid(m, frame.at("grid"), materials);
    return m;
}

// An identity rotation with the translation in the last row, as row vectors need it. The number
// format is the stream's, so the caller must have set it to fixed.
void write_matrix_rows(std::ostringstream& x, const float t[3])
{
    x << "1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0," << t[0] << "," << t[1] << "," << t[2] << ",1.0;;";
}

// Vertices, faces, normals, texture coordinates and the material list of one mesh; `extra` is
// written inside the mesh after them (the skin data).
void write_mesh_body(std::ostringstream& x, const std::string& name, const mesh_t& m, const json& materials,
                     const std::string& extra)
{
    // In the text format a semicolon ends each value, and a further comma or semicolon separates
    // or closes the list. That is why the last vertex ends in ";;" and the others in ";,".
    x << " Mesh " << name << " {\n  " << m.vertices.size() << ";\n";
    for (size_t i = 0; i < m.vertices.size(); ++i)
        x << "  " << m.vertices[i].x << ";" << m.vertices[i].y << ";" << m.vertices[i].z << ";"
          << (i + 1 == m.vertices.size() ? ";\n" : ",\n");
    const size_t faces = m.faces.size() / 3;
    x << "  " << faces << ";\n";
    for (size_t f = 0; f < faces; ++f)
        x << "  3;" << m.faces[f * 3] << "," << m.faces[f * 3 + 1] << "," << m.faces[f * 3 + 2] << ";"
          << (f + 1 == faces ? ";\n" : ",\n");
    // There is one normal for each vertex, so the face list below repeats the indices of the
    // position faces.
    x << "  MeshNormals {\n   " << m.vertices.size() << ";\n";
    for (size_t i = 0; i < m.vertices.size(); ++i)
        x << "   " << m.vertices[i].nx << ";" << m.vertices[i].ny << ";" << m.vertices[i].nz << ";"
          << (i + 1 == m.vertices.size() ? ";\n" : ",\n");
    x << "   " << faces << ";\n";
    for (size_t f = 0; f < faces; ++f)
        x << "   3;" << m.faces[f * 3] << "," << m.faces[f * 3 + 1] << "," << m.faces[f * 3 + 2] << ";"
          << (f + 1 == faces ? ";\n" : ",\n");
    x << "  }\n  MeshTextureCoords {\n   " << m.vertices.size() << ";\n";
    for (size_t i = 0; i < m.vertices.size(); ++i)
        x << "   " << m.vertices[i].u << ";" << m.vertices[i].v << ";" << (i + 1 == m.vertices.size() ? ";\n" : ",\n");
    x << "  }\n  MeshMaterialList {\n   " << materials.size() << ";\n   " << faces << ";\n";
    for (size_t f = 0; f < faces; ++f)
        x << "   " << m.face_materials[f] << (f + 1 == faces ? ";\n" : ",\n");
    for (const json& material : materials) {
        // A material without a colour is opaque white. The zeros written after it are the power,
        // the specular and the emissive colour.
        const auto c = numbers(material.value("colour", json::array({1, 1, 1, 1})), 4, "material colour");
        x << "   Material {\n    " << c[0] << ";" << c[1] << ";" << c[2] << ";" << c[3] << ";;\n    0.0;\n"
          << "    0.0;0.0;0.0;;\n    0.0;0.0;0.0;;\n";
        const std::string texture = texture_name(material);
        if (!texture.empty())
            x << "    TextureFilename {\n     \"" << texture << "\";\n    }\n";
        x << "   }\n";
    }
    // `extra` goes in before the closing brace because skin data must be nested inside its Mesh.
    x << "  }\n" << extra << " }\n";
}

// The skinned mesh: every frame's geometry placed at the frame, its vertices bound to the frame's
// bone, or shared by the bones a box's "weights" name.
void skinned_mesh(std::ostringstream& x, const std::vector<frame_t>& frames, const json& materials)
{
    mesh_t all;
    // Weights may name any frame, even one later in the list, so all names are indexed before the
    // boxes are read.
    std::map<std::string, int> index;
    for (size_t i = 0; i < frames.size(); ++i)
        index[frames[i].name] = int(i);
    // weights[bone][vertex]
    std::vector<std::map<unsigned, float>> weights(frames.size());
    for (size_t fi = 0; fi < frames.size(); ++fi) {
        const frame_t& frame = frames[fi];
        const json& boxes = frame.spec->value("boxes", json::array());
        for (const json& box : boxes) {
            // Marks where this box's vertices begin; the loop below moves and binds them from here
            // on and leaves earlier boxes alone.
            const unsigned first = unsigned(all.vertices.size());
            add_box(all, box, unsigned(materials.size()));
            std::vector<std::pair<int, float>> share;
            if (box.contains("weights")) {
                float sum = 0.0f;
                for (const auto& [bone, w] : box.at("weights").items()) {
                    const auto found = index.find(bone);
                    if (found == index.end())
                        throw std::runtime_error("a box weight names no frame: " + bone);
                    const float value = number(w, "box weight");
                    if (!(value > 0.0f))
                        throw std::runtime_error("a box weight must be above 0");
                    share.push_back({found->second, value});
                    sum += value;
                }
                if (share.empty())
                    throw std::runtime_error("box weights must name a frame");
                // Weights of 1 and 3 become 0.25 and 0.75. The sum cannot be 0, since values not
                // above 0 and an empty list have been refused.
                for (auto& s : share)
                    s.second /= sum;
            } else {
                share.push_back({int(fi), 1.0f});
            }
            // Vertices move from frame space to model space. The bone offsets written further down
            // subtract the same absolute places, so the two must change together.
            for (unsigned v = first; v < all.vertices.size(); ++v) {
                all.vertices[v].x += frame.absolute[0];
                all.vertices[v].y += frame.absolute[1];
                all.vertices[v].z += frame.absolute[2];
                for (const auto& [bone, w] : share)
                    weights[size_t(bone)][v] += w;
            }
        }
        // Only boxes are gathered above, so planes or a grid are refused rather than silently
        // dropped.
        if (frame.spec->contains("planes") || frame.spec->contains("grid"))
            throw std::runtime_error("a skinned frame takes boxes only");
    }
    if (all.faces.empty())
        throw std::runtime_error("a skinned mesh needs a box");
    // Counts the bones that hold each vertex; the largest count goes into the skin header.
    std::vector<unsigned> per_vertex(all.vertices.size(), 0);
    unsigned bones = 0;
    for (const auto& bone : weights) {
        // Frames that hold no vertices get no SkinWeights block below, so they must not count here
        // either: the header's bone number has to match the blocks.
        if (bone.empty())
            continue;
        ++bones;
        for (const auto& entry : bone)
            ++per_vertex[entry.first];
    }
    // The most bones that act on one triangle. A bone holding several of its corners counts once;
    // a box shared by two bones gives 2, not 6.
    unsigned per_face = 0;
    for (size_t f = 0; f < all.faces.size() / 3; ++f) {
        unsigned count = 0;
        for (const auto& bone : weights) {
            bool used = false;
            for (int k = 0; k < 3; ++k)
                used = used || bone.count(all.faces[f * 3 + size_t(k)]) != 0;
            count += used ? 1 : 0;
        }
        per_face = std::max(per_face, count);
    }
    // Format flags belong to a stream, so this one needs its own setting to write plain decimals
    // without exponents.
    std::ostringstream skin;
    skin.setf(std::ios::fixed);
    skin.precision(6);
    skin << "  XSkinMeshHeader {\n   " << *std::max_element(per_vertex.begin(), per_vertex.end()) << ";\n   "
         << per_face << ";\n   " << bones << ";\n  }\n";
    for (size_t b = 0; b < frames.size(); ++b) {
        if (weights[b].empty())
            continue;
        // Vertex indices come first and weights second, as two lists matched by position. Both
        // loops walk the same ordered map, so the entries line up.
        skin << "  SkinWeights {\n   \"" << frames[b].name << "\";\n   " << weights[b].size() << ";\n";
        size_t k = 0;
        for (const auto& entry : weights[b])
            skin << "   " << entry.first << (++k == weights[b].size() ? ";\n" : ",\n");
        k = 0;
        for (const auto& entry : weights[b])
            skin << "   " << entry.second << (++k == weights[b].size() ? ";\n" : ",\n");
        // The bone's offset takes a vertex from the model into the bone's rest place.
        const float back[3] = {-frames[b].absolute[0], -frames[b].absolute[1], -frames[b].absolute[2]};
        skin << "   ";
        // The rest pose has no rotation, so negating the place is the full inverse. For a bone at
        // (1, 2, 0), the vertex (1, 3, 0) becomes (0, 1, 0).
        write_matrix_rows(skin, back);
        skin << "\n  }\n";
    }
    write_mesh_body(x, "Body", all, materials, skin.str());
}

// Calls itself for the children before closing its own brace, so they nest inside it and their
// matrices stay relative to it.
void write_frame(std::ostringstream& x, const std::vector<frame_t>& frames, size_t which, const json& materials,
                 bool skinned)
{
    const frame_t& frame = frames[which];
    x << "Frame " << frame.name << " {\n FrameTransformMatrix {\n  ";
    write_matrix_rows(x, frame.local);
    x << "\n }\n";
    if (skinned) {
        // The figure's single mesh goes into frame 0, which is the root: the first frame has no
        // earlier one to name as parent, and write_mesh refuses further roots.
        if (which == 0)
            skinned_mesh(x, frames, materials);
    } else {
        const mesh_t m = frame_geometry(*frame.spec, unsigned(materials.size()));
        // A frame without geometry is a place others follow (a bone, a part a puppet finds).
        if (!m.faces.empty())
            write_mesh_body(x, frame.name + "Mesh", m, materials, {});
    }
    // Children come after their parent in the list, so the search can start behind this frame.
    for (size_t child = which + 1; child < frames.size(); ++child)
        if (frames[child].parent == int(which))
            write_frame(x, frames, child, materials, skinned);
    x << "}\n";
}

// A turn: degrees about y as one number (the older form, turning the other way round), or
// [x, y, z] degrees applied as roll about z, then pitch about x, then yaw about y. Written as the
// stored quaternion w, x, y, z.
void write_turn(std::ostringstream& x, const json& turn)
{
    if (turn.is_number()) {
        // A quaternion takes half the angle, hence 360 instead of 180. A turn of 90 gives a half
        // of 45 degrees and writes 0.707107, 0.0, -0.707107, 0.0.
        const double half = turn.get<double>() * kPi / 360.0;
        x << std::cos(half) << ", 0.0, " << -std::sin(half) << ", 0.0";
        return;
    }
    const auto d = numbers(turn, 3, "animation turn");
    // The entries are pitch, yaw and roll, in that order, again as half angles. [0, 90, 0] ends as
    // w = 0.707107 and y = 0.707107, the opposite sign of the single number 90.
    const double p = d[0] * kPi / 360.0, y = d[1] * kPi / 360.0, r = d[2] * kPi / 360.0;
    const double cp = std::cos(p), sp = std::sin(p), cy = std::cos(y), sy = std::sin(y), cr = std::cos(r),
                 sr = std::sin(r);
    const double qx = cy * sp * cr + sy * cp * sr;
    const double qy = sy * cp * cr - cy * sp * sr;
    const double qz = cy * cp * sr - sy * sp * cr;
    const double qw = cy * cp * cr + sy * sp * sr;
    x << qw << ", " << qx << ", " << qy << ", " << qz;
}

// One key in a common form: position is filled for both ways of writing a key. turn points into
// the track's JSON, so the tracks must outlive the keys.
struct key_t {
    unsigned tick;
    std::vector<float> position;
    const json* turn;
};

// Animation sets: each track keys one frame's turn and place; a key is [tick, [x, y, z], turn] or
// [tick, turn] (the frame stays at its own place). Events are [tick, kind, value].
void write_animations(std::ostringstream& x, const json& animations, const std::vector<frame_t>& frames)
{
    std::map<std::string, const frame_t*> by_name;
    for (const frame_t& f : frames)
        by_name[f.name] = &f;
    std::set<std::string> names;
    for (const json& a : animations) {
        const std::string name = a.at("name").get<std::string>();
        if (!plain_name(name))
            throw std::runtime_error("an animation name must be letters, digits and '_': " + name);
        // insert reports false for a name already present, which refuses the second animation of
        // that name.
        if (!names.insert(name).second)
            throw std::runtime_error("two animations are named " + name);
        std::vector<json> tracks;
        if (a.contains("tracks")) {
            for (const json& t : a.at("tracks"))
                tracks.push_back(t);
        } else {
            // The short form is wrapped as a single track, so one loop below serves both forms.
            tracks.push_back(json{{"frame", a.at("frame")}, {"keys", a.at("keys")}});
        }
        if (tracks.empty())
            throw std::runtime_error("animation " + name + " needs a track");
        x << "AnimationSet " << name << " {\n";
        for (const json& track : tracks) {
            const std::string frame = track.at("frame").get<std::string>();
            const auto found = by_name.find(frame);
            if (found == by_name.end())
                throw std::runtime_error("animation " + name + " keys no frame named " + frame);
            const json& list = track.at("keys");
            if (!list.is_array() || list.empty())
                throw std::runtime_error("animation " + name + " needs keys");
            std::vector<key_t> keys;
            for (const json& key : list) {
                // Fractions and negative ticks fail the unsigned test, and so does 5.0, which JSON
                // reads as a floating-point number.
                if (!key.is_array() || (key.size() != 2 && key.size() != 3) || !key[0].is_number_unsigned())
                    throw std::runtime_error("animation key must be [tick, [x, y, z], turn] or [tick, turn]");
                key_t k{key[0].get<unsigned>(), {}, nullptr};
                // Ticks must rise strictly; two keys at the same tick are refused.
                if (!keys.empty() && k.tick <= keys.back().tick)
                    throw std::runtime_error("animation " + name + " keys must go forward in time");
                if (key.size() == 3) {
                    k.position = numbers(key[1], 3, "animation position");
                    k.turn = &key[2];
                } else {
                    // The local offset is used, not the absolute place, because a position key
                    // stands in for the frame's own matrix, which is relative to its parent.
                    k.position.assign(found->second->local, found->second->local + 3);
                    k.turn = &key[1];
                }
                keys.push_back(k);
            }
            // Key type 0 is rotation, with four numbers a key as w, x, y, z. Type 2 below is
            // position, with three. Both lists carry the same ticks.
            x << " Animation {\n  { " << frame << " }\n  AnimationKey {\n   0;\n   " << keys.size() << ";\n";
            for (size_t k = 0; k < keys.size(); ++k) {
                x << "   " << keys[k].tick << "; 4; ";
                write_turn(x, *keys[k].turn);
                x << ";;" << (k + 1 == keys.size() ? ";\n" : ",\n");
            }
            x << "  }\n  AnimationKey {\n   2;\n   " << keys.size() << ";\n";
            for (size_t k = 0; k < keys.size(); ++k)
                x << "   " << keys[k].tick << "; 3; " << keys[k].position[0] << ", " << keys[k].position[1] << ", "
                  << keys[k].position[2] << ";;" << (k + 1 == keys.size() ? ";\n" : ",\n");
            x << "  }\n }\n";
        }
        x << "}\n\n";
    }
}

// The events of the animations that have any: the set's name, its playback (0 loop, 1 once,
// 2 back and forth) and [tick, kind, value] entries (kind 0 plays the sound "se%03d" of the value).
void write_events(std::ostringstream& x, const json& animations)
{
    for (const json& a : animations) {
        const json& events = a.value("events", json::array());
        const unsigned playback = a.value("playback", 0u);
        if (playback > 2)
            throw std::runtime_error("an animation playback is 0 (loop), 1 (once) or 2 (back and forth)");
        // Playback is stored only in the events block, so without events it would be lost; it is
        // refused, even when it is 0.
        if (!events.is_array() || events.empty()) {
            if (a.contains("playback"))
                throw std::runtime_error("a playback needs events to travel with");
            continue;
        }
        x << "AnimationEvents {\n \"" << a.at("name").get<std::string>() << "\";\n " << playback << ";\n "
          << events.size() << ";\n";
        for (size_t e = 0; e < events.size(); ++e) {
            const json& event = events[e];
            if (!event.is_array() || event.size() != 3)
                throw std::runtime_error("an animation event must be [tick, kind, value]");
            // Checked before the conversion to unsigned, which would otherwise wrap negative
            // numbers and cut fractions. At 30 ticks a second, [30, 0, 7] plays se007 one second
            // in.
            for (const json& n : event)
                if (!n.is_number_unsigned())
                    throw std::runtime_error("animation event numbers must be whole and not below 0");
            x << " " << event[0].get<unsigned>() << "; " << event[1].get<unsigned>() << "; "
              << event[2].get<unsigned>() << ";" << (e + 1 == events.size() ? ";\n" : ",\n");
        }
        x << "}\n\n";
    }
}

// An X file declares the templates of its extra data itself. The members must keep the order and
// types in which skinned_mesh writes its values.
const char kSkinTemplates[] = "template XSkinMeshHeader {\n <3CF169CE-FF7C-44ab-93C0-F78F62D172E2>\n"
                              " WORD nMaxSkinWeightsPerVertex;\n WORD nMaxSkinWeightsPerFace;\n WORD nBones;\n}\n\n"
                              "template SkinWeights {\n <6F0D123B-BAD2-4167-A0D0-80224F25FABB>\n"
                              " STRING transformNodeName;\n DWORD nWeights;\n array DWORD vertexIndices[nWeights];\n"
                              " array FLOAT weights[nWeights];\n Matrix4x4 matrixOffset;\n}\n\n";

// Describes the blocks of write_events. nEvents must stand before the array because it gives the
// array's length, and the order of members must match the writer.
const char kEventTemplates[] = "template AnimationEvent {\n <5B3E4C0A-8D21-4F7B-9C55-2E1A6D0B7F31>\n"
                               " DWORD time;\n DWORD kind;\n DWORD value;\n}\n\n"
                               "template AnimationEvents {\n <46787183-A277-4CCB-B4FB-FA4ECA5676F6>\n"
                               " STRING animation;\n DWORD playback;\n DWORD nEvents;\n"
                               " array AnimationEvent events[nEvents];\n}\n\n";

} // namespace

// The whole text is built in memory and returned at the end. A bad description throws on the way,
// so the caller never receives half a mesh.
std::string write_mesh(const json& spec)
{
    const json& materials = spec.at("materials");
    if (!materials.is_array() || materials.empty())
        throw std::runtime_error("a mesh needs at least one material");
    const bool skinned = spec.value("skin", false);
    const std::vector<frame_t> frames = read_frames(spec);
    // Starts at 1 because the first frame is always a root.
    if (skinned)
        for (size_t i = 1; i < frames.size(); ++i)
            if (frames[i].parent < 0)
                throw std::runtime_error("a skinned mesh has one root frame: " + frames[i].name + " needs a parent");
    // Roots must have geometry, while nested frames may be empty. The mesh built here serves the
    // test alone; write_frame builds it again.
    if (!skinned)
        for (const frame_t& frame : frames)
            if (frame.parent < 0 && frame_geometry(*frame.spec, unsigned(materials.size())).faces.empty())
                throw std::runtime_error("a frame needs a box, a plane or a grid");
    const json animations = spec.value("animations", json::array());
    // True as soon as an animation has the member, even an empty list. The file then declares the
    // event templates without using them, which the format allows.
    bool events = false;
    for (const json& a : animations)
        events = events || a.contains("events");
    std::ostringstream x;
    // Fixed notation with six decimals keeps exponents out of the numbers; 0.00001 is written as
    // 0.000010.
    x.setf(std::ios::fixed);
    x.precision(6);
    // The header must be the first bytes of the file: format version 3.3, text, 32-bit floats.
    x << "xof 0303txt 0032\n\n// Written by meshtool.\n\n";
    if (!animations.empty())
        x << "template AnimTicksPerSecond {\n <9E415A43-7BA6-4a73-8743-B73D47E88476>\n DWORD AnimTicksPerSecond;\n}\n\n";
    if (skinned)
        x << kSkinTemplates;
    if (events)
        x << kEventTemplates;
    if (!animations.empty())
        x << "AnimTicksPerSecond {\n 30;\n}\n\n";
    // Runs before write_animations has checked the names. A bad name still throws there, and the
    // text written so far is discarded.
    if (events)
        write_events(x, animations);
    // Only roots are started here; write_frame reaches the nested frames, which would otherwise
    // appear twice.
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].parent < 0) {
            write_frame(x, frames, i, materials, skinned);
            x << "\n";
        }
    // Animation sets refer to frames by name, so they follow the frames they key.
    if (!animations.empty())
        write_animations(x, animations, frames);
    return x.str();
}

} // namespace meshtool
