// The ground shadow: a dark quad lying 0.2 above the ground plane under the puppet (or under the
// centre of some of its body parts), written into the shared round-shadow batch once per drawn
// frame. Darkness above one quad's opacity is drawn as the same quad several times.
#include <windows.h>
#include <d3dx9.h>

#include <cmath>
#include <cstring>

#include "engine/core/has_3d.h"
#include "engine/graphic/device_link.h"
#include "foundation/files/folders.h"
#include "puppet/parts.h"
#include "puppet/puppet.h"

namespace tovel::puppet {

namespace {

constexpr core::ROUND_SHADOW::vertex_t quad_template[4] = {
    {-0.5f, 0.0f, -0.5f, 0, 0.0f, 0.0f},
    {0.5f, 0.0f, -0.5f, 0, 1.0f, 0.0f},
    {-0.5f, 0.0f, 0.5f, 0, 0.0f, 1.0f},
    {0.5f, 0.0f, 0.5f, 0, 1.0f, 1.0f},
};
// The two triangles share the edge between corners 1 and 2 and wind the same way.
constexpr std::uint16_t quad_indices[6] = {0, 2, 1, 3, 1, 2};

std::weak_ptr<core::ROUND_SHADOW::shadow_t>& batch_slot()
{
    // The slot does not keep the batch alive. Once its last holder is gone, lock() gives null and
    // the next shadow makes a fresh batch.
    static std::weak_ptr<core::ROUND_SHADOW::shadow_t> slot;
    return slot;
}

bool same(float a, float b) { return a == b; } // NaN never equal

// The batch enters the layer's shadow pass once; a layer that drew it before keeps its entry.
void join_layer(core::has_3d_t* layer3d, const std::shared_ptr<core::ROUND_SHADOW::shadow_t>& batch)
{
    if (!layer3d)
        return;
    core::shadow_list_t& list = layer3d->implementation().round_shadows;
    // An expired entry locks to null, which cannot equal the batch, so dead entries are passed
    // over.
    for (const auto& entry : list)
        if (entry.lock() == batch)
            return;
    list.push_back(batch);
}

} // namespace

std::shared_ptr<core::ROUND_SHADOW::shadow_t> shared_shadow_batch(core::has_3d_t* layer3d)
{
    // A batch still held by bodies of another layer (a battle kept for the next one) is shared,
    // and drawn by the asking layer too.
    if (auto live = batch_slot().lock()) {
        join_layer(layer3d, live);
        return live;
    }
    // Without a device the batch is still made, with an empty texture, and is shared like any
    // other while it is held.
    graphic::texture_holder_t texture;
    if (graphic::current_device() != nullptr) {
        graphic::file_texture_t file(CreateFileName(FolderTable::read, kReadBitmap, L"battle\\shadow"), 1);
        file.load();
        texture = file.texture;
    }
    auto batch = std::make_shared<core::ROUND_SHADOW::shadow_t>(texture);
    batch_slot() = batch;
    join_layer(layer3d, batch);
    return batch;
}

shadow_t::shadow_t(std::shared_ptr<core::ROUND_SHADOW::shadow_t> batch_, std::unique_ptr<anchors_t> anchors_,
                   float size_, const float offset_[3], float percent_, float aspect_)
    : batch(std::move(batch_)), anchors(std::move(anchors_)), percent(percent_), aspect(aspect_), size(size_)
{
    std::memcpy(offset, offset_, sizeof offset);
    has_offset = offset[0] != 0.0f || offset[1] != 0.0f || offset[2] != 0.0f;
    std::memcpy(vertices, quad_template, sizeof vertices);
}

void shadow_t::set_strength(std::int32_t value)
{
    strength = value;
    const float product = static_cast<float>(value) * darkness;
    std::int32_t v = product > 0.0f ? static_cast<std::int32_t>(product) : 0;
    layers = v / 255 + 1;
    const std::int32_t a = v / layers;
    const std::uint32_t c = static_cast<std::uint32_t>(a) << 24 | 0xFFFFFFu;
    if (c != colour) {
        colour = c;
        for (auto& vertex : vertices)
            vertex.colour = c;
    }
}

void shadow_t::update(const float p[3], float s, float angle)
{
    float gx = p[0], gz = p[2];
    float height = p[1];
    if (anchors && !anchors->locaters.empty()) {
        auto& list = anchors->locaters;
        if (list.size() == 1) {
            const float* a = list[0]->position();
            gx = a[0], gz = a[2];
        } else if (list.size() == 2) {
            const float* a = list[0]->position();
            // The first position is copied out before the second locater is asked, so the midpoint
            // does not depend on the first pointer staying valid.
            const float a0 = a[0], a2 = a[2];
            const float* b = list[1]->position();
            gx = (a0 + b[0]) * 0.5f, gz = (a2 + b[2]) * 0.5f;
        } else {
            // Three or more anchors use the centre of their bounding sphere, not their mean, so
            // several anchors close together do not pull the shadow towards them. If the
            // computation fails, the puppet's own position stands.
            anchors->positions.resize(list.size() * 3);
            for (std::size_t i = 0; i < list.size(); ++i)
                std::memcpy(&anchors->positions[i * 3], list[i]->position(), 3 * sizeof(float));
            D3DXVECTOR3 centre;
            float radius = 0.0f;
            if (SUCCEEDED(D3DXComputeBoundingSphere(reinterpret_cast<const D3DXVECTOR3*>(anchors->positions.data()),
                                                    static_cast<DWORD>(list.size()), 12, &centre, &radius)))
                gx = centre.x, gz = centre.z;
        }
        // The height does not enter the quad; it counts in the moved test below. With anchors,
        // changes below 1 therefore cause no rebuild.
        height = std::max(height, 1.0f);
    }
    if (has_offset) {
        gx += offset[0];
        gz += offset[2];
    }
    bool moved = !(same(gx, last_ground[0]) && same(height, last_ground[1]) && same(gz, last_ground[2]));
    if (moved) {
        last_ground[0] = gx, last_ground[1] = height, last_ground[2] = gz;
    }
    if (!same(s, last_scale)) {
        last_scale = s;
        // Darkness grows with the cube root of the drawn size, up to 1.5: scale 8 at size 1 gives
        // 2, cut to 1.5, and 60 percent makes that 0.9. The strength is applied again because
        // layers and colour derive from darkness.
        const float f = powf(s * size, 0.33333334f);
        darkness = std::min(1.5f, f) * percent / 100.0f;
        set_strength(strength);
        moved = true;
    }
    // A round shadow looks the same at any angle, so turning rebuilds the quad only when the
    // aspect makes it an ellipse.
    const bool elliptic = aspect != 1.0f;
    bool rebuild = moved;
    if (elliptic && !same(angle, last_angle)) {
        last_angle = angle;
        rebuild = true;
    }
    if (rebuild) {
        const float u = size * last_scale;
        D3DXMATRIX w, m;
        if (elliptic) {
            D3DXMatrixScaling(&w, u, 0.0f, u * aspect);
            D3DXMatrixRotationY(&m, angle);
            D3DXMatrixMultiply(&w, &w, &m);
        } else {
            D3DXMatrixScaling(&w, u, 0.0f, u);
        }
        // Translation comes last, so the ground point is neither scaled nor turned with the quad.
        D3DXMatrixTranslation(&m, gx, 0.2f, gz);
        D3DXMatrixMultiply(&w, &w, &m);
        std::memcpy(world, &w, sizeof world);
        for (int i = 0; i < 4; ++i) {
            D3DXVECTOR3 out;
            const D3DXVECTOR3 in(quad_template[i].x, quad_template[i].y, quad_template[i].z);
            D3DXVec3TransformCoord(&out, &in, &w);
            vertices[i].x = out.x;
            // The vertical offset goes into the vertices alone; the world matrix keeps the plain
            // 0.2 height.
            vertices[i].y = out.y + (has_offset ? offset[1] : 0.0f);
            vertices[i].z = out.z;
        }
    }
    // The batch's draw count lets the quad in once per drawn frame, however often update runs. An
    // alpha of 8 or less is skipped without marking the frame as served.
    if ((colour >> 24) > 8 && batch && batch->draws != seen_generation) {
        seen_generation = batch->draws;
        // The base index must be taken before the four vertices are appended. The layers repeat
        // the indices over those same vertices: two layers add 12 indices and 4 vertices.
        const auto base = static_cast<std::uint16_t>(batch->vertices.size());
        for (std::int32_t layer = 0; layer < layers; ++layer)
            for (std::uint16_t index : quad_indices)
                batch->indices.push_back(static_cast<std::uint16_t>(index + base));
        batch->vertices.insert(batch->vertices.end(), vertices, vertices + 4);
    }
}

void implement_t::set_shadow(float size, const float shadow_offset[3], float percent, float aspect)
{
    // The negated test also turns away a NaN size.
    if (!(size > 0.0f) || !layer3d) {
        shadow.reset();
        return;
    }
    std::unique_ptr<shadow_t::anchors_t> anchors;
    if (!definition->shadow_locaters.empty() && !definition->locater_names.empty()) {
        for (std::int32_t index : definition->shadow_locaters) {
            if (index < 0 || static_cast<std::size_t>(index) >= definition->locater_names.size())
                continue;
            // Indices out of range and locaters that cannot be made are skipped. If none remain,
            // anchors stays null and the shadow follows the puppet's position.
            if (auto locater = make_locater(definition->locater_names[static_cast<std::size_t>(index)])) {
                if (!anchors)
                    anchors = std::make_unique<shadow_t::anchors_t>();
                anchors->locaters.push_back(std::move(locater));
            }
        }
        if (anchors)
            anchors->positions.reserve(anchors->locaters.size() * 3);
    }
    // The new shadow takes the shared batch before the assignment destroys the old one, so
    // replacing the only shadow keeps the same batch.
    shadow = std::make_unique<shadow_t>(shared_shadow_batch(layer3d), std::move(anchors), size, shadow_offset, percent,
                                        aspect);
}

// Shadows that hold the old batch keep it; the next request makes a new one.
void reset_shadow_batch() { batch_slot().reset(); }

} // namespace tovel::puppet
