// Effect meshes: buffers, grids, tubes, sphere bands, gradients, drawing and shattering.
#include "effect_engine/effect_mesh.h"

#include "effect_engine/billboard.h"
#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"
#include "effect_engine/float_trig.h"
#include "effect_engine/primitive.h"
#include "effect_engine/vertex_mgr.h"
#include "foundation/platform/random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The grid indices are 16 bits wide, so a larger vertex count would wrap them round.
constexpr std::uint32_t kMaxVertices = 65535;

std::uint8_t channel_byte(float c)
{
    // The negated comparison sends NaN to 0 as well, which keeps it away from the integer cast
    // below. Halves round up: 0.5 becomes 127.5 + 0.5 = 128.
    if (!(c > 0.0f))
        return 0;
    if (c >= 1.0f)
        return 255;
    return static_cast<std::uint8_t>(c * 255.0f + 0.5f);
}

float row_fraction(EaseFn ease, int row, int rows)
{
    // A grid without rows stays at the start of the ease instead of dividing by zero.
    const double t = rows > 0 ? static_cast<double>(row) / rows : 0.0;
    return ease ? ease(t) : static_cast<float>(t);
}

// Copies min(old, new) elements of a buffer into a fresh one of n; false when a lock fails.
template <class Buffer> bool regrow(Buffer& buffer, std::uint32_t n, std::uint32_t elementSize)
{
    if (n == buffer.m_count)
        return true;
    if (n == 0) {
        buffer.Release();
        return true;
    }
    // The new buffer is made and filled before the old one is released, so a failure leaves the
    // old buffer and its count as they were.
    auto* fresh = buffer.Create(n);
    if (!fresh)
        return false;
    if (buffer.m_buffer && buffer.m_count) {
        void* from = nullptr;
        void* to = nullptr;
        if (FAILED(buffer.m_buffer->Lock(0, 0, &from, D3DLOCK_NOSYSLOCK))) {
            fresh->Release();
            return false;
        }
        if (FAILED(fresh->Lock(0, 0, &to, D3DLOCK_NOSYSLOCK))) {
            buffer.m_buffer->Unlock();
            fresh->Release();
            return false;
        }
        std::memcpy(to, from, std::size_t(std::min(n, buffer.m_count)) * elementSize);
        fresh->Unlock();
        buffer.m_buffer->Unlock();
    }
    buffer.Release();
    buffer.m_buffer = fresh;
    buffer.m_count = n;
    // Recorded for give, which accepts a buffer into the pool when this matches the current
    // device.
    buffer.m_madeOn = EffectDevice();
    return true;
}

// Buffers of ended meshes for the next ones of the same device: vertex buffers by their length
// in bytes (they are always written whole), index buffers by the grid they hold.
struct mesh_pool_t {
    IDirect3DDevice9* device = nullptr;
    std::vector<std::pair<std::uint32_t, IDirect3DVertexBuffer9*>> vertices;
    std::vector<std::pair<std::uint32_t, IDirect3DIndexBuffer9*>> indices;
};
// Holds one reference on each listed buffer, handed over by give and passed on by take. The lists
// belong to a single device at a time.
mesh_pool_t g_pool;
// Enough for every ring and pillar tube alive at once in a busy frame: the star of pillars holds
// some 240 at its peak, so when a battle casts it again the tubes of the cast before serve every
// tube of the new one (a pillar's tube of 12 segments keeps under 1 KB of buffers; the release of all
// effects at the battle's end gives the pool back).
constexpr std::size_t kPoolLimit = 256;

// The pool of the current device (one of an older device is released first).
mesh_pool_t* pool_of(IDirect3DDevice9* device)
{
    if (!device)
        return nullptr;
    // The release resets the whole pool, its device included, so the new device must be stored
    // after it.
    if (g_pool.device != device) {
        ReleaseEffectMeshPool();
        g_pool.device = device;
    }
    return &g_pool;
}

template <class Interface> Interface* take(std::vector<std::pair<std::uint32_t, Interface*>>& list, std::uint32_t key)
{
    // The search runs from the back and returns the newest match. A reverse iterator's base is one
    // element past the one it shows, hence the step with next before erasing. Removing the entry
    // passes the pool's reference to the caller.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->first == key) {
            Interface* found = it->second;
            list.erase(std::next(it).base());
            return found;
        }
    return nullptr;
}

// Gives a buffer made through the current device to the pool under a key; false when it is not
// taken. The device it was made through decides, not the one it names: a wrapping device (a
// recording of the draws) makes the buffers of the device it wraps, which name that one, and its
// ended meshes' buffers serve the next ones all the same. A buffer that cannot name a device at
// all is not kept.
template <class Interface>
bool give(std::vector<std::pair<std::uint32_t, Interface*>>& list, std::uint32_t key, const CBuffer<Interface>& from)
{
    IDirect3DDevice9* device = EffectDevice();
    IDirect3DDevice9* owner = nullptr;
    Interface* buffer = from.m_buffer;
    if (!buffer || !device || from.m_madeOn != device || FAILED(buffer->GetDevice(&owner)) || !owner)
        return false;
    // GetDevice added a reference to the device, and it was asked just to see whether the buffer
    // can name one, so the reference goes straight back.
    owner->Release();
    if (list.size() >= kPoolLimit || !pool_of(device))
        return false;
    // No reference is added here. On true the caller has to drop its pointer without releasing it;
    // on false the buffer is still the caller's.
    list.emplace_back(key, buffer);
    return true;
}

// The pool's key for vertex buffers is a length in bytes and says nothing of the format, so
// buffers with another format or stride must stay out of it.
bool pooled_vertex_kind(const CBasicVertexBuffer& b)
{
    return b.m_fvf == kEffectMeshFVF && b.m_stride == sizeof(EffectMeshVertex);
}

} // namespace

// Takes the channels in the order red, green, blue, alpha and packs them with alpha on top: (1,
// 0.5, 0, 1) becomes 0xFFFF8000.
std::uint32_t GradientARGB(const float c[4])
{
    return std::uint32_t(channel_byte(c[3])) << 24 | std::uint32_t(channel_byte(c[0])) << 16 |
           std::uint32_t(channel_byte(c[1])) << 8 | channel_byte(c[2]);
}

void ReleaseEffectMeshPool()
{
    for (auto& [key, buffer] : g_pool.vertices)
        buffer->Release();
    for (auto& [key, buffer] : g_pool.indices)
        buffer->Release();
    g_pool = mesh_pool_t();
}

EffectMesh::~EffectMesh()
{
    // Clearing the pointer after a successful give leaves the reference with the pool alone. The
    // key is count times stride, the same product Create looks up.
    if (m_vertices.m_buffer && pooled_vertex_kind(m_vertices) &&
        give(g_pool.vertices, m_vertices.m_count * m_vertices.m_stride, m_vertices))
        m_vertices.m_buffer = nullptr;
    // A zero m_indexGrid means the indices are not known to be a complete grid, and such a buffer
    // must not be offered to later meshes that would draw it unchecked.
    if (m_indices.m_buffer && m_indexGrid && give(g_pool.indices, m_indexGrid, m_indices))
        m_indices.m_buffer = nullptr;
}

IDirect3DVertexBuffer9* CBasicVertexBuffer::Create(std::uint32_t n)
{
    IDirect3DDevice9* device = EffectDevice();
    // A reused buffer still holds the vertices of its former mesh. That is harmless because Resize
    // marks the vertices as changed and the next Draw overwrites them whole.
    if (mesh_pool_t* pool = pooled_vertex_kind(*this) ? pool_of(device) : nullptr)
        if (IDirect3DVertexBuffer9* kept = take(pool->vertices, n * m_stride))
            return kept;
    IDirect3DVertexBuffer9* buffer = nullptr;
    // Only ever written whole from the mesh's copy in memory (see effect_mesh.h).
    if (!device || FAILED(device->CreateVertexBuffer(n * m_stride, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, m_fvf,
                                                     D3DPOOL_DEFAULT, &buffer, nullptr)))
        return nullptr;
    return buffer;
}

IDirect3DIndexBuffer9* CBasicIndexBuffer::Create(std::uint32_t n)
{
    // The pool is not consulted here, since a pooled index buffer is reused for its contents and
    // not its length; CreateGrid looks it up by grid.
    IDirect3DDevice9* device = EffectDevice();
    IDirect3DIndexBuffer9* buffer = nullptr;
    if (!device || FAILED(device->CreateIndexBuffer(n * m_indexSize, 0, m_format, D3DPOOL_DEFAULT, &buffer, nullptr)))
        return nullptr;
    return buffer;
}

bool EffectMesh::Draw()
{
    IDirect3DDevice9* device = EffectDevice();
    if (!device || !m_vertices.m_buffer || !m_indices.m_buffer)
        return false;
    // Uploading waits until the mesh is drawn, so several fills between two draws cost one lock.
    // Discarding lets the driver hand out new memory while the device still reads the old, which
    // is why the full copy has to be written. If the lock fails the flag stays set and the next
    // Draw tries again.
    if (m_vertexBufferBehind) {
        void* locked = nullptr;
        if (FAILED(m_vertices.m_buffer->Lock(0, 0, &locked, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK)))
            return false;
        std::memcpy(locked, m_vertexBytes.data(), m_vertexBytes.size());
        m_vertices.m_buffer->Unlock();
        m_vertexBufferBehind = false;
    }
    // The chain stops at the first call that fails, so nothing is drawn with half the state set.
    // Dividing the index count by three requires m_type to be a triangle list.
    return SUCCEEDED(device->SetIndices(m_indices.m_buffer)) &&
           SUCCEEDED(device->SetStreamSource(0, m_vertices.m_buffer, 0, m_vertices.m_stride)) &&
           SUCCEEDED(device->SetFVF(m_vertices.m_fvf)) &&
           SUCCEEDED(device->DrawIndexedPrimitive(m_type, 0, 0, m_vertices.m_count, 0, m_indices.m_count / 3));
}

C3DModel::~C3DModel() = default;

std::uint32_t C3DModel::VertexCount() const { return m_mesh ? m_mesh->m_vertices.m_count : 0; }
std::uint32_t C3DModel::IndexCount() const { return m_mesh ? m_mesh->m_indices.m_count : 0; }

bool C3DModel::Resize(std::uint32_t vertexCount, std::uint32_t indexCount)
{
    if (!m_mesh)
        return false;
    CBasicVertexBuffer& vertices = m_mesh->m_vertices;
    // Unlike the index buffer, the old vertex buffer is not copied across: m_vertexBytes is the
    // master copy, and resizing it and marking it changed is enough. The replacement is created
    // first, so on failure the mesh keeps its old vertices.
    if (vertexCount != vertices.m_count) {
        IDirect3DVertexBuffer9* fresh = vertexCount ? vertices.Create(vertexCount) : nullptr;
        if (vertexCount && !fresh)
            return false;
        vertices.Release();
        vertices.m_buffer = fresh;
        vertices.m_count = vertexCount;
        vertices.m_madeOn = EffectDevice();
        m_mesh->m_vertexBytes.resize(std::size_t(vertexCount) * vertices.m_stride);
        if (fresh)
            ChangedVertices();
    }
    // The grid key describes the exact index contents. Keeping it after a change of count would
    // let the destructor pool a buffer under a grid it no longer holds.
    if (indexCount != m_mesh->m_indices.m_count)
        m_mesh->m_indexGrid = 0;
    return regrow(m_mesh->m_indices, indexCount, m_mesh->m_indices.m_indexSize);
}

bool C3DModel::CreateGrid(int segments, int rows)
{
    // Besides keeping indices within 16 bits, this limit holds segments and rows below 65536, so
    // the two fit side by side in the grid key without overlapping, and as both are at least 1 the
    // key is not zero. A tube of 12 segments and 1 row needs 2 * 13 = 26 vertices.
    if (segments < 1 || rows < 1 ||
        static_cast<std::uint64_t>(rows + 1) * static_cast<std::uint64_t>(segments + 1) > kMaxVertices)
        return false;
    m_segments = segments;
    m_rows = rows;
    m_mesh = std::make_unique<EffectMesh>();
    const std::uint32_t s = static_cast<std::uint32_t>(segments), r = static_cast<std::uint32_t>(rows);
    // An ended mesh of the same grid left its index buffer, which already holds these triangles.
    const std::uint32_t grid = s << 16 | r;
    if (mesh_pool_t* pool = pool_of(EffectDevice()))
        if (IDirect3DIndexBuffer9* kept = take(pool->indices, grid)) {
            m_mesh->m_indices.m_buffer = kept;
            // The count must be set before Resize runs: seeing it unchanged, Resize leaves the
            // reused triangles and their key alone and just makes the vertices.
            m_mesh->m_indices.m_count = 6 * r * s;
            m_mesh->m_indices.m_madeOn = EffectDevice();
            m_mesh->m_indexGrid = grid;
            return Resize((r + 1) * (s + 1), 6 * r * s);
        }
    if (!Resize((r + 1) * (s + 1), 6 * r * s))
        return false;
    void* locked = nullptr;
    if (FAILED(m_mesh->m_indices.m_buffer->Lock(0, 0, &locked, D3DLOCK_NOSYSLOCK)))
        return false;
    auto* out = static_cast<std::uint16_t*>(locked);
    // A row has s + 1 vertices, so e and f are the same column in neighbouring rows. With s = 2
    // and r = 1 the first cell has e = 0 and f = 3 and gives the triangles 0, 1, 3 and 1, 4, 3.
    for (std::uint32_t c = 0; c < r; ++c) {
        for (std::uint32_t i = 0; i < s; ++i) {
            const auto e = static_cast<std::uint16_t>(c * (s + 1) + i);
            const auto f = static_cast<std::uint16_t>((c + 1) * (s + 1) + i);
            *out++ = e;
            *out++ = static_cast<std::uint16_t>(e + 1);
            *out++ = f;
            *out++ = static_cast<std::uint16_t>(e + 1);
            *out++ = static_cast<std::uint16_t>(f + 1);
            *out++ = f;
        }
    }
    m_mesh->m_indices.m_buffer->Unlock();
    // Set after the indices are written, so a mesh whose lock failed keeps the key 0 and its
    // buffer does not enter the pool.
    m_mesh->m_indexGrid = grid;
    return true;
}

EffectMeshVertex* C3DModel::LockVertices()
{
    // Hands out the copy in memory, so there is nothing to unlock. Writers must call
    // ChangedVertices afterwards, or Draw goes on using the old contents.
    if (!m_mesh || !m_mesh->m_vertices.m_buffer || m_mesh->m_vertexBytes.empty())
        return nullptr;
    return reinterpret_cast<EffectMeshVertex*>(m_mesh->m_vertexBytes.data());
}

void C3DModel::ChangedVertices() { m_mesh->m_vertexBufferBehind = true; }

template <class Place> bool C3DModel::FillGrid(Place place)
{
    EffectMeshVertex* v = LockVertices();
    if (!v)
        return false;
    // Both loops include their upper bound. On a closed shape the last column lies on the first,
    // but it needs vertices of its own because u is 1 there and 0 at the start.
    for (int j = 0; j <= m_rows; ++j) {
        const float f = static_cast<float>(j) / static_cast<float>(m_rows);
        for (int i = 0; i <= m_segments; ++i) {
            const float g = static_cast<float>(i) / static_cast<float>(m_segments);
            EffectMeshVertex& out = v[j * (m_segments + 1) + i];
            place(out, f, g);
            // The callback places the vertex, while the colour comes from m_color, so a colour
            // filled earlier carries over when the shape is rebuilt.
            out.diffuse = m_color;
            out.u = g;
            out.v = f;
        }
    }
    ChangedVertices();
    return true;
}

bool C3DModel::CreateTube(int segments, float top, float bottom)
{
    if (!CreateGrid(segments, 1))
        return false;
    return FillGrid([&](EffectMeshVertex& out, float f, float g) {
        // Row 0 is the upper rim at y = 1 with the radius top, and the last row is the lower rim
        // at y = 0 with the radius bottom. The angle starts a quarter turn back, which puts the
        // seam at -z.
        const float radius = top + (bottom - top) * f;
        const float angle = 6.2831855f * g - 1.5707964f;
        out.x = CosOfFloat(angle) * radius;
        out.y = 1.0f - f;
        out.z = SinOfFloat(angle) * radius;
    });
}

bool C3DModel::CreateSphereBand(int segments, int rows, float from, float to)
{
    if (!CreateGrid(segments, rows))
        return false;
    return FillGrid([&](EffectMeshVertex& out, float f, float g) {
        // Latitudes are counted from the upper pole: from = 0 gives a quarter turn and y = 1, and
        // to = -1.5707964 ends on the equator, so that pair makes the upper half of a unit sphere.
        const float lat = from + 1.5707964f + (to - from) * f;
        const float lon = 6.2831855f * g - 1.5707964f;
        out.x = CosOfFloat(lon) * CosOfFloat(lat);
        out.y = SinOfFloat(lat);
        out.z = SinOfFloat(lon) * CosOfFloat(lat);
    });
}

bool C3DModel::SetColorGradient(const float first[4], const float last[4], EaseFn ease)
{
    EffectMeshVertex* v = LockVertices();
    if (!v)
        return false;
    for (int j = 0; j <= m_rows; ++j) {
        const float k = row_fraction(ease, j, m_rows);
        float c[4];
        for (int n = 0; n < 4; ++n)
            c[n] = first[n] + (last[n] - first[n]) * k;
        const std::uint32_t argb = GradientARGB(c);
        for (int i = 0; i <= m_segments; ++i)
            v[j * (m_segments + 1) + i].diffuse = argb;
    }
    ChangedVertices();
    // One colour has to stand for the whole gradient, and later grid fills take that of the first
    // row.
    m_color = GradientARGB(first);
    return true;
}

bool C3DModel::SetAlphaGradient(int first, int last, EaseFn ease)
{
    EffectMeshVertex* v = LockVertices();
    if (!v)
        return false;
    for (int j = 0; j <= m_rows; ++j) {
        // The cast drops the fraction before first is added: from 255 to 0 at half way, -127.5
        // becomes -127 and alpha 128. The clamp catches an ease that overshoots, which would
        // otherwise spill beyond the alpha byte.
        const int alpha = std::clamp(first + static_cast<int>(row_fraction(ease, j, m_rows) * static_cast<float>(last - first)), 0, 255);
        for (int i = 0; i <= m_segments; ++i) {
            std::uint32_t& d = v[j * (m_segments + 1) + i].diffuse;
            d = (d & 0x00FFFFFFu) | static_cast<std::uint32_t>(alpha) << 24;
        }
    }
    ChangedVertices();
    return true;
}

bool C3DModel::FillColor(std::uint32_t argb)
{
    EffectMeshVertex* v = LockVertices();
    if (!v)
        return false;
    for (std::uint32_t i = 0; i < VertexCount(); ++i)
        v[i].diffuse = argb;
    ChangedVertices();
    m_color = argb;
    return true;
}

bool C3DModel::FillAlpha(int alpha)
{
    EffectMeshVertex* v = LockVertices();
    if (!v)
        return false;
    const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255)) << 24;
    for (std::uint32_t i = 0; i < VertexCount(); ++i)
        v[i].diffuse = (v[i].diffuse & 0x00FFFFFFu) | a;
    ChangedVertices();
    // The remembered colour gets the new alpha too, so the next grid fill does not bring the old
    // one back.
    m_color = (m_color & 0x00FFFFFFu) | a;
    return true;
}

bool C3DModel::Draw(bool inRun)
{
    if (!m_mesh)
        return false;
    std::optional<HeldRenderStateGuard> lighting;
    // Fixed-function lighting needs normals, so it is switched off for vertices without them.
    // Outside a run the guard sits in the optional declared above, which keeps it alive until the
    // mesh has been drawn.
    if (!(m_mesh->m_vertices.m_fvf & D3DFVF_NORMAL)) {
        if (inRun)
            HoldRenderStateInRun(D3DRS_LIGHTING, FALSE);
        else
            lighting.emplace(D3DRS_LIGHTING, FALSE);
    }
    return m_mesh->Draw();
}

bool C3DModel::Shatter(const wchar_t* texture, int kind, const D3DMATRIX* positions, const D3DMATRIX* uvs,
                       double life, float speed)
{
    EffectMeshVertex* v = LockVertices();
    if (!v)
        return false;
    void* locked_indices = nullptr;
    // The indices stay locked for the whole loop, and the skipped triangles continue rather than
    // return, so the single unlock at the end is reached.
    if (FAILED(m_mesh->m_indices.m_buffer->Lock(0, 0, &locked_indices, D3DLOCK_NOSYSLOCK)))
        return false;
    const auto* indices = static_cast<const std::uint16_t*>(locked_indices);
    const std::uint32_t vertex_count = VertexCount();
    // The transforms work on a copy, so the mesh itself keeps its vertices and can be drawn or
    // shattered again.
    std::vector<EffectMeshVertex> moved(v, v + vertex_count);
    float centre[3] = {0, 0, 0};
    for (EffectMeshVertex& m : moved) {
        if (positions) {
            const float p[3] = {m.x, m.y, m.z};
            const effect_math::Vec4 t = effect_math::Transform(p, *positions);
            m.x = t.x / t.w;
            m.y = t.y / t.w;
            m.z = t.z / t.w;
        }
        // The coordinates are treated as the row vector (u, v, 0, 1), so the matrix's third row
        // plays no part. The new u waits in a local because the line for v still needs the old
        // one.
        if (uvs) {
            const D3DMATRIX& t = *uvs;
            const float w = m.u * t._14 + m.v * t._24 + t._44;
            const float u = (m.u * t._11 + m.v * t._21 + t._41) / w;
            m.v = (m.u * t._12 + m.v * t._22 + t._42) / w;
            m.u = u;
        }
        centre[0] += m.x;
        centre[1] += m.y;
        centre[2] += m.z;
    }
    // This is the plain mean of the vertices, so seam duplicates count twice. The test avoids
    // dividing by zero for an empty mesh.
    if (vertex_count)
        for (float& c : centre)
            c /= static_cast<float>(vertex_count);

    const float_range_t unit{0.0f, 1.0f};
    // Counting to t + 2 leaves out an incomplete triple at the end.
    for (std::uint32_t t = 0; t + 2 < IndexCount(); t += 3) {
        const EffectMeshVertex* corner[3];
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            inside = inside && indices[t + k] < vertex_count;
            corner[k] = inside ? &moved[indices[t + k]] : nullptr;
        }
        // A triangle with an index beyond the vertices is dropped whole; its remaining corners are
        // null and must not be read.
        if (!inside)
            continue;
        const float c[3] = {(corner[0]->x + corner[1]->x + corner[2]->x) / 3.0f,
                            (corner[0]->y + corner[1]->y + corner[2]->y) / 3.0f,
                            (corner[0]->z + corner[1]->z + corner[2]->z) / 3.0f};
        BillboardParams p{};
        std::memcpy(p.position, c, sizeof p.position);
        p.size[0] = p.size[1] = 1.0f;
        p.color = 0xFFFFFFFFu;
        p.uv[2] = p.uv[3] = 1.0f;
        // The factor runs from 0.7 to 1.3, so with life = 2 the pieces last between 1.4 and 2.6
        // seconds and do not vanish together.
        const double lifetime = static_cast<double>(0.6f * rand_range_float(unit) + 0.7f) * life;
        auto* triangle = new CTriangle(&p, kind, lifetime);
        // Two random angles, a latitude and a longitude, give a spin axis that already has unit
        // length.
        const float b = 6.2831855f * rand_range_float(unit);
        const float a = 6.2831855f * rand_range_float(unit);
        triangle->m_axis[0] = CosOfFloat(a) * CosOfFloat(b);
        triangle->m_axis[1] = SinOfFloat(b);
        triangle->m_axis[2] = SinOfFloat(a) * CosOfFloat(b);
        if (!register_effect(triangle))
            continue;
        triangle->SetTexture(texture);
        for (int k = 0; k < 3; ++k) {
            // Corners are kept relative to the triangle's centroid, which is also its position, so
            // each piece turns about its own middle.
            triangle->m_points[k][0] = corner[k]->x - c[0];
            triangle->m_points[k][1] = corner[k]->y - c[1];
            triangle->m_points[k][2] = corner[k]->z - c[2];
            triangle->m_uvOffsets[k][0] = corner[k]->u;
            triangle->m_uvOffsets[k][1] = corner[k]->v;
            triangle->m_colors[k] = corner[k]->diffuse;
        }
        // Pieces fly away from the mean of the vertices. A triangle centred on that point has no
        // such direction and goes straight up.
        const effect_math::Vec3 away =
            effect_math::NormalizeOr({c[0] - centre[0], c[1] - centre[1], c[2] - centre[2]}, {0, 1, 0});
        const float pace = (0.6f * rand_range_float(unit) + 0.7f) * speed;
        const float velocity[3] = {away.x * pace, away.y * pace, away.z * pace};
        triangle->m_tweens[kTweenPosition].Set(TweenVelocityVec3, EaseSqrt, velocity, 3);
        // Ranges from minus half a turn to plus half a turn, so the pieces spin both ways.
        const float spin = 6.2831855f * rand_range_float(unit) - 3.1415927f;
        triangle->m_tweens[kTweenAngle].Set(TweenVelocityFloat, EaseLinear, &spin, 1);
        const float rise = 0.0f, fall = 0.7f;
        triangle->m_tweens[kTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
    }
    m_mesh->m_indices.m_buffer->Unlock();
    return true;
}
