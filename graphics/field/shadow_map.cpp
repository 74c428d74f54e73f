// The field shadow map: targets, scene box, light fitting and the depth and receive rounds.
#include "graphics/field/shadow_map.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/d3d_app.h"
#include "graphics/effect.h"
#include "graphics/field/field_model.h"
#include "graphics/field/geometry.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/texture.h"

namespace {

using FacePoints = std::vector<D3DXVECTOR3>;

// The slack is 0.001 or 0.1% of the first argument's coordinate, whichever is larger: 0.001 up to
// 1, 0.05 at 50. ClipBody needs it because two faces sharing an edge compute the same cut point
// separately, and rounding can make the results differ.
bool NearlyEqual(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    auto close = [](float x, float y) { return std::fabs(x - y) <= std::max(0.001f, 0.001f * std::fabs(x)); };
    return close(a.x, b.x) && close(a.y, b.y) && close(a.z, b.z);
}

// Clips every polygon of the body by the plane n.p - d <= 0, closing the cut with a new polygon.
void ClipBody(std::vector<FacePoints>& body, const D3DXVECTOR3& n, float d)
{
    // One segment for each polygon the plane cuts through; together they outline the hole that the
    // closing polygon fills.
    std::vector<std::pair<D3DXVECTOR3, D3DXVECTOR3>> segments;
    std::vector<FacePoints> out;
    for (const FacePoints& poly : body) {
        if (poly.size() <= 2) {
            out.push_back(poly);
            continue;
        }
        FacePoints clipped;
        std::vector<D3DXVECTOR3> cuts;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            // The edge that ends at point 0 starts at the last point, so the loop also covers the
            // polygon's closing edge.
            const D3DXVECTOR3& p0 = poly[i == 0 ? poly.size() - 1 : i - 1];
            const D3DXVECTOR3& p1 = poly[i];
            const bool k0 = D3DXVec3Dot(&n, &p0) - d <= 0.0f;
            const bool k1 = D3DXVec3Dot(&n, &p1) - d <= 0.0f;
            auto crossing = [&]() {
                const D3DXVECTOR3 edge = p1 - p0;
                const float den = D3DXVec3Dot(&n, &edge);
                if (den == 0.0f)
                    return;
                // Fraction of the edge at which n.p equals d. With p0 at -1 and p1 at 3 relative
                // to the plane, t is 1 / 4, so the cut lies a quarter of the way from p0.
                const float t = (d - D3DXVec3Dot(&n, &p0)) / den;
                if (t < 0.0f || t > 1.0f)
                    return;
                const D3DXVECTOR3 c = p0 + edge * t;
                clipped.push_back(c);
                cuts.push_back(c);
            };
            // Each step emits only the end of its edge, since the start was handled by the
            // previous step. An edge leaving the kept side adds just the cut; an edge entering it
            // adds the cut and then p1, which keeps the points in order around the polygon.
            if (k0 && k1) {
                clipped.push_back(p1);
            } else if (k0 && !k1) {
                crossing();
            } else if (!k0 && k1) {
                crossing();
                clipped.push_back(p1);
            }
        }
        // A plane crosses the outline of a convex polygon at most twice, so the first two cuts
        // span the whole line across this face.
        if (cuts.size() >= 2)
            segments.emplace_back(cuts[0], cuts[1]);
        if (!clipped.empty())
            out.push_back(std::move(clipped));
    }
    // Fewer than three segments enclose no area, so no closing polygon is built.
    if (segments.size() >= 3) {
        FacePoints closing{segments.back().first, segments.back().second};
        segments.pop_back();
        while (!segments.empty()) {
            bool found = false;
            // Looks for a segment that touches the chain's open end and appends its other end.
            // Either end may match, because neighbouring faces can list their cuts in opposite
            // directions.
            for (std::size_t i = segments.size(); i-- > 0;) {
                if (NearlyEqual(segments[i].first, closing.back())) {
                    closing.push_back(segments[i].second);
                } else if (NearlyEqual(segments[i].second, closing.back())) {
                    closing.push_back(segments[i].first);
                } else {
                    continue;
                }
                segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(i));
                found = true;
                break;
            }
            // Nothing continues the chain, so one segment is discarded. Every pass thus removes a
            // segment, and the loop must end.
            if (!found)
                segments.pop_back();
        }
        // Once the chain has come full circle its last point repeats the first, so it is dropped.
        closing.pop_back();
        out.push_back(std::move(closing));
    }
    body = std::move(out);
}

// Where the ray from p along direction leaves the box, when it meets it.
bool RayExit(const D3DXVECTOR3& p, const D3DXVECTOR3& direction, const D3DXVECTOR3& lo, const D3DXVECTOR3& hi,
             D3DXVECTOR3* exit)
{
    // Intersects the ray with the three pairs of box planes, narrowing [t0, t1] to the stretch
    // inside all of them. t0 starts at 0 so that nothing behind p counts. From x = 2 along +x in a
    // box from 0 to 10, the x planes give -2 and 8; the range becomes 0 to 8 and the exit is at x
    // = 10.
    double t0 = 0.0, t1 = std::numeric_limits<double>::max();
    const float o[3] = {p.x, p.y, p.z}, v[3] = {direction.x, direction.y, direction.z};
    const float a[3] = {lo.x, lo.y, lo.z}, b[3] = {hi.x, hi.y, hi.z};
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of planes never crosses them: it misses the box if it starts
        // outside them, otherwise they set no limit. Handling it here also avoids a division by
        // zero.
        if (v[i] == 0.0f) {
            if (o[i] < a[i] || o[i] > b[i])
                return false;
            continue;
        }
        double ta = (a[i] - o[i]) / static_cast<double>(v[i]);
        double tb = (b[i] - o[i]) / static_cast<double>(v[i]);
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1)
            return false;
    }
    *exit = p + direction * static_cast<float>(t1);
    return true;
}

// TransformCoord divides by w, so this also works for the perspective matrix in FitShadowLight.
// With no points, lo and hi stay inverted at FLT_MAX and -FLT_MAX.
void BoundsOf(const std::vector<D3DXVECTOR3>& points, const D3DXMATRIX& m, D3DXVECTOR3* lo, D3DXVECTOR3* hi)
{
    *lo = {FLT_MAX, FLT_MAX, FLT_MAX};
    *hi = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const D3DXVECTOR3& p : points) {
        D3DXVECTOR3 q;
        D3DXVec3TransformCoord(&q, &p, &m);
        D3DXVec3Minimize(lo, lo, &q);
        D3DXVec3Maximize(hi, hi, &q);
    }
}

// States that RenderShadowScene reads into saved_ and EndShadowRounds writes back by the same
// index, so the array sizes and both loops must change together. The begin methods set all of
// these except the cull mode.
const D3DRENDERSTATETYPE kSavedStates[11] = {
    D3DRS_FOGENABLE, D3DRS_SPECULARENABLE,   D3DRS_LIGHTING,         D3DRS_DITHERENABLE, D3DRS_ZENABLE,  D3DRS_ZWRITEENABLE,
    D3DRS_ALPHATESTENABLE, D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_CULLMODE};

} // namespace

// The box is both input and output: it is widened in place to hold the eye, and that change stays
// even when the result is false. The light matrices are written only at the very end.
bool FitShadowLight(const D3DXVECTOR3& eye, const D3DXVECTOR3& look_at, const D3DXVECTOR3& light_direction,
                    const D3DXMATRIX& view_projection, D3DXVECTOR3& box_min, D3DXVECTOR3& box_max,
                    D3DXMATRIX* light_view, D3DXMATRIX* light_projection)
{
    D3DXVECTOR3 L, V;
    D3DXVec3Normalize(&L, &light_direction);
    const D3DXVECTOR3 sight = look_at - eye;
    D3DXVec3Normalize(&V, &sight);
    // On a box that is still inverted, these two calls leave a box consisting of the eye point
    // alone.
    D3DXVec3Minimize(&box_min, &box_min, &eye);
    D3DXVec3Maximize(&box_max, &box_max, &eye);

    // The camera frustum's faces.
    D3DXMATRIX inverse;
    if (D3DXMatrixInverse(&inverse, nullptr, &view_projection) == nullptr)
        return false;
    D3DXVECTOR3 c[8];
    for (int i = 0; i < 8; ++i) {
        // Corners of the Direct3D clip volume, where x and y run from -1 to 1 but z from 0 to 1.
        // Bit 0 of i picks x, bit 1 y and bit 2 z, so i = 5 gives (1, -1, 1). The inverse matrix
        // takes them back to world space.
        const D3DXVECTOR3 clip((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : 0.0f);
        D3DXVec3TransformCoord(&c[i], &clip, &inverse);
    }
    // Each face lists its corners in order around the edge, hence 0, 1, 3, 2 rather than 0, 1, 2,
    // 3; ClipBody joins consecutive points and would otherwise clip a crossed shape.
    std::vector<FacePoints> body = {{c[0], c[1], c[3], c[2]}, {c[4], c[5], c[7], c[6]}, {c[0], c[1], c[5], c[4]},
                                 {c[2], c[3], c[7], c[6]}, {c[0], c[2], c[6], c[4]}, {c[1], c[3], c[7], c[5]}};
    const D3DXVECTOR3& m = box_min;
    const D3DXVECTOR3& M = box_max;
    // Lower bounds use a negated normal and a negated limit. With m.y = -5 the test -y - 5 <= 0
    // keeps y >= -5.
    ClipBody(body, D3DXVECTOR3(0, -1, 0), -m.y);
    ClipBody(body, D3DXVECTOR3(0, 1, 0), M.y);
    ClipBody(body, D3DXVECTOR3(-1, 0, 0), -m.x);
    ClipBody(body, D3DXVECTOR3(1, 0, 0), M.x);
    ClipBody(body, D3DXVECTOR3(0, 0, 1), M.z);
    ClipBody(body, D3DXVECTOR3(0, 0, -1), -m.z);
    std::vector<D3DXVECTOR3> points;
    for (const FacePoints& poly : body)
        points.insert(points.end(), poly.begin(), poly.end());
    // The count is fixed before the loop below appends to the same vector, so the added exit
    // points are not extended again.
    const std::size_t own = points.size();
    // Something outside the camera's view can still cast a shadow into it if it lies nearer the
    // light. Following each visible point to the box's edge brings that space into the fit.
    const D3DXVECTOR3 towards_light = -L;
    for (std::size_t i = 0; i < own; ++i) {
        D3DXVECTOR3 exit;
        if (RayExit(points[i], towards_light, box_min, box_max, &exit))
            points.push_back(exit);
    }

    // A view along the light has no up axis: no shadows this frame rather than NaN matrices.
    const float cos_g = D3DXVec3Dot(&V, &L);
    // Rounding can push cos_g slightly beyond 1; the max keeps the square root from receiving a
    // negative number.
    const float sin_g = std::sqrt(std::max(0.0f, 1.0f - cos_g * cos_g));
    if (points.empty() || !(sin_g > 1e-4f))
        return false;
    D3DXVECTOR3 side, up;
    // The two cross products leave the part of the sight line that is perpendicular to the light.
    // For a light straight down (0, -1, 0) and a view along (0, 0, 1), up becomes (0, 0, 1), so
    // the warp runs from near to far as the camera sees it.
    D3DXVec3Cross(&side, &L, &V);
    D3DXVec3Cross(&up, &side, &L);
    D3DXVec3Normalize(&up, &up);
    D3DXMATRIX view;
    D3DXVECTOR3 target = eye + L;
    // This first view, placed at the eye, serves only to measure the points' extent along up; a
    // second one replaces it below.
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    D3DXVECTOR3 lo, hi;
    BoundsOf(points, view, &lo, &hi);
    // n and f are the near and far distances of the warp along up. With sin_g = 1 and d = 30: n0 =
    // 10, n = 10 + sqrt(40 * 10) = 30 and f = 60. As the view turns towards the light's direction
    // sin_g shrinks and n grows, so f / n approaches 1 and the warp fades.
    const float n0 = 10.0f / sin_g;
    const float d = std::fabs(hi.y - lo.y);
    const float n = (n0 + std::sqrt((d * sin_g + n0) * n0)) / sin_g;
    const float f = n + d;
    // Moves the origin back along up, which puts the eye at y = n - 10 in the new view: 20 for n =
    // 30.
    const D3DXVECTOR3 centre = eye + up * (-(n - 10.0f));
    target = centre + L;
    D3DXMatrixLookAtLH(&view, &centre, &target, &up);
    D3DXMATRIX warp;
    D3DXMatrixIdentity(&warp);
    // A perspective matrix along y instead of z, for row vectors: w becomes y, n maps to -1 and f
    // to 1. With n = 30 and f = 60, y = 30 gives (90 - 120) / 30 = -1 and y = 60 gives (180 - 120)
    // / 60 = 1. Dividing x by y gives things near the camera more of the map.
    warp._22 = (f + n) / (f - n);
    warp._42 = -2.0f * f * n / (f - n);
    warp._24 = 1.0f;
    warp._44 = 0.0f;
    // Measured again after the warp, so that the orthographic box fits the warped points and fills
    // the map with them.
    BoundsOf(points, view * warp, &lo, &hi);
    D3DXMATRIX ortho;
    D3DXMatrixOrthoOffCenterLH(&ortho, lo.x, hi.x, lo.y, hi.y, lo.z, hi.z);
    const D3DXMATRIX projection = warp * ortho;
    // The last check before the outputs are written, so a degenerate fit cannot leave infinities
    // or NaN in the caller's matrices.
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(projection.m[i / 4][i % 4]) || !std::isfinite(view.m[i / 4][i % 4]))
            return false;
    *light_view = view;
    *light_projection = projection;
    return true;
}

CFieldShadowMap::CFieldShadowMap()
{
    // An inverted box stands for empty: the first Minimize and Maximize replace it with real
    // bounds.
    boxMin = {FLT_MAX, FLT_MAX, FLT_MAX};
    boxMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (D3DXMATRIX* matrix : {&lightProjection, &lightView, &viewSlot, &projectionSlot, &combined})
        D3DXMatrixIdentity(matrix);
}

// Create also deletes half-built maps, so any of these pointers may be null. The kept surfaces are
// set only between BeginShadowDepth and EndShadowDepth.
CFieldShadowMap::~CFieldShadowMap()
{
    if (texture_ != nullptr)
        texture_->Release();
    if (depth_ != nullptr)
        depth_->Release();
    if (effect_ != nullptr)
        effect_->Release();
    if (kept_target_ != nullptr)
        kept_target_->Release();
    if (kept_depth_ != nullptr)
        kept_depth_->Release();
}

D3DFORMAT ChooseShadowMapFormat(const std::function<bool(D3DFORMAT)>& takes)
{
    // The order is the preference: the smaller 16-bit format is tried first. An empty function
    // counts as accepting neither.
    for (D3DFORMAT candidate : {D3DFMT_R16F, D3DFMT_R32F})
        if (takes && takes(candidate))
            return candidate;
    return D3DFMT_UNKNOWN;
}

CFieldShadowMap* CFieldShadowMap::Create(UINT size)
{
    D3DApplication* app = D3D_GetApplication();
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (app == nullptr || device == nullptr || !app->d3d || size == 0)
        return nullptr;
    D3DDISPLAYMODE mode{};
    if (FAILED(device->GetDisplayMode(0, &mode)))
        return nullptr;
    // The test is made against the current display mode's format on the application's adapter.
    const D3DFORMAT format = ChooseShadowMapFormat([&](D3DFORMAT candidate) {
        return SUCCEEDED(app->d3d->CheckDeviceFormat(app->adapter, D3DDEVTYPE_HAL, mode.Format, D3DUSAGE_RENDERTARGET,
                                                     D3DRTYPE_TEXTURE, candidate));
    });
    if (format == D3DFMT_UNKNOWN)
        return nullptr;
    return Create(size, format);
}

CFieldShadowMap* CFieldShadowMap::Create(UINT size, D3DFORMAT format)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (device == nullptr || size == 0)
        return nullptr;
    auto* map = new (std::nothrow) CFieldShadowMap();
    if (map == nullptr)
        return nullptr;
    const wchar_t* path = CreateFileName(ReadFolderTable, kReadShader, L"ShadowMap");
    if (FAILED(D3D_CreateEffect(&map->effect_, path)) || map->effect_ == nullptr) {
        // Cleared so that the destructor does not call Release through whatever the failed call
        // left here; the texture below is treated the same way.
        map->effect_ = nullptr;
        delete map;
        return nullptr;
    }
    if (FAILED(D3D_CreateTexture(size, size, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &map->texture_)) ||
        map->texture_ == nullptr) {
        map->texture_ = nullptr;
        delete map;
        return nullptr;
    }
    map->texture_->SetName(L"SHADOWMAP");
    map->depth_ = new (std::nothrow) D3DSurface();
    if (map->depth_ == nullptr) {
        delete map;
        return nullptr;
    }
    // Has the texture's size because Direct3D 9 does not allow a depth surface smaller than the
    // render target. The TRUE lets the driver discard the contents when the surface is unbound,
    // which is fine as every depth round clears it first.
    const HRESULT hr = device->CreateDepthStencilSurface(size, size, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, 0, TRUE,
                                                         map->depth_->surface.put(), nullptr);
    if (FAILED(hr) || !map->depth_->surface) {
        debug_printf("%s: %s", "D3DSurface::CreateDepthStencilSurface", GetHResultText(hr));
        delete map;
        return nullptr;
    }
    map->depth_->surface->GetDesc(&map->depth_->desc);
    map->depth_->discard = TRUE;
    map->depth_->name = L"SHADOWDEPTH";
    // Covers only the field models loaded at this moment; after the set of models changes, the box
    // is current only once this is called again.
    map->ComputeShadowBox();
    return map;
}

ID3DXEffect* CFieldShadowMap::effect() const
{
    return effect_ != nullptr ? effect_->effect.get() : nullptr;
}

void CFieldShadowMap::ComputeShadowBox()
{
    boxMin = {FLT_MAX, FLT_MAX, FLT_MAX};
    boxMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    // A lambda cannot name itself, so it receives itself as an argument. Siblings are handled by
    // the loop and only children by recursion, so the stack grows with the depth of the tree, not
    // the number of frames.
    auto walk = [&](auto&& self, D3DFrame* frame) -> void {
        for (; frame != nullptr; frame = static_cast<D3DFrame*>(frame->pFrameSibling)) {
            for (auto* c = static_cast<D3DMesh*>(frame->pMeshContainer); c != nullptr;
                 c = static_cast<D3DMesh*>(c->pNextMeshContainer)) {
                FieldContainerData* data = GetFieldContainerData(c);
                if (data == nullptr || c->MeshData.pMesh == nullptr)
                    continue;
                for (const FieldSubset& subset : data->subsets) {
                    // By the values in material_extend.h these are the copy kinds, mask and anti;
                    // 0x2000 is MATERIAL_RECEIVER. Translucent, additive and subtractive subsets
                    // therefore do not enlarge the box, which would spread the map over more
                    // space.
                    const int b = subset.blend;
                    if (!(b == 1 || b == 2 || b == 3 || b == 4 || b == 7) || !subset.extension ||
                        (subset.flags & 0x2000) == 0 || subset.vertices.empty())
                        continue;
                    D3DXVECTOR3 lo, hi;
                    if (SUCCEEDED(ComputeSubsetBounds(c->MeshData.pMesh, subset.vertices, &lo, &hi))) {
                        D3DXVec3Minimize(&boxMin, &boxMin, &lo);
                        D3DXVec3Maximize(&boxMax, &boxMax, &hi);
                    }
                }
            }
            self(self, static_cast<D3DFrame*>(frame->pFrameFirstChild));
        }
    };
    for (CModel* model : field_models())
        if (model->mesh != nullptr)
            walk(walk, model->mesh->root);
}

// Opens the sequence: this, then the depth pair, the receive pair and EndShadowRounds. The later
// steps rely on the light matrices fitted and the effect begun here.
bool CFieldShadowMap::RenderShadowScene()
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    D3DApplication* app = D3D_GetApplication();
    ID3DXEffect* fx = effect();
    if (device == nullptr || app == nullptr || fx == nullptr)
        return false;
    const D3DXMATRIX view_projection = app->view * app->projection;
    const D3DXVECTOR3 direction(light.Direction.x, light.Direction.y, light.Direction.z);
    // Runs before anything is saved or begun, so a frame without a fit leaves the device and the
    // effect as they were. The eye added to boxMin and boxMax stays there until ComputeShadowBox
    // resets them.
    if (!FitShadowLight(app->eye, app->at, direction, view_projection, boxMin, boxMax, &lightView, &lightProjection))
        return false;
    for (int i = 0; i < 11; ++i)
        device->GetRenderState(kSavedStates[i], &saved_[i]);
    saved_valid_ = true;
    fx->SetTechnique("RenderShadowScene");
    return SUCCEEDED(effect_->Begin());
}

HRESULT CFieldShadowMap::BeginShadowDepth()
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    ID3DXEffect* fx = effect();
    if (texture_ == nullptr || device == nullptr || fx == nullptr)
        return E_FAIL;
    // GetRenderTarget and GetDepthStencilSurface each add a reference, which is held until
    // EndShadowDepth puts the surfaces back.
    if (FAILED(device->GetViewport(&kept_viewport_)) || FAILED(device->GetRenderTarget(0, &kept_target_)))
        return E_FAIL;
    if (FAILED(device->GetDepthStencilSurface(&kept_depth_))) {
        kept_target_->Release();
        kept_target_ = nullptr;
        return E_FAIL;
    }
    // The viewport must be set after the target, because Direct3D 9 resets it to the full surface
    // whenever render target 0 changes. EndShadowDepth keeps the same order.
    D3D_SetRenderTarget(texture_);
    device->SetDepthStencilSurface(depth_ != nullptr ? depth_->surface.get() : nullptr);
    const D3DVIEWPORT9 viewport{0, 0, texture_->tex_width, texture_->tex_height, 0.0f, 1.0f};
    D3D_SetViewport(viewport);
    // White puts 1.0 in the red channel, the same value as the cleared depth, so texels no caster
    // covers hold the farthest value.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    projectionSlot = lightProjection;
    fx->SetMatrix("mP", &lightProjection);
    // During this round viewSlot, projectionSlot and combined hold the light's matrices, so
    // SetShadowMatrices transforms the casters as seen from the light without knowing which round
    // is running.
    viewSlot = lightView;
    combined = lightView * lightProjection;
    return fx->BeginPass(0);
}

HRESULT CFieldShadowMap::EndShadowDepth()
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (device == nullptr || kept_target_ == nullptr)
        return E_FAIL;
    device->SetRenderTarget(0, kept_target_);
    device->SetDepthStencilSurface(kept_depth_);
    D3D_SetViewport(kept_viewport_);
    // Gives back the references taken by BeginShadowDepth. The null target also makes a second
    // call return E_FAIL instead of ending the pass twice.
    kept_target_->Release();
    kept_target_ = nullptr;
    if (kept_depth_ != nullptr) {
        kept_depth_->Release();
        kept_depth_ = nullptr;
    }
    return effect()->EndPass();
}

HRESULT CFieldShadowMap::BeginShadowReceive()
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    ID3DXEffect* fx = effect();
    if (texture_ == nullptr || device == nullptr || fx == nullptr)
        return E_FAIL;
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    // The receivers are drawn over a scene that already has its depth, so they are tested against
    // it but do not write it.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Zero and source colour multiply the picture by the shader's output: white leaves a pixel
    // unchanged, and 0.5 turns 200 into 100.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
    // The map can be read only after EndShadowDepth has unbound it, as Direct3D 9 does not support
    // sampling a texture that is the current render target.
    fx->SetTexture("ShadowTex", texture_->texture.get());
    // The map is square, so its width describes both sides.
    fx->SetFloat("TexSize", static_cast<float>(texture_->tex_width));
    const D3DXMATRIX lvp = lightView * lightProjection;
    fx->SetMatrix("mLVP", &lvp);
    // Puts the camera's matrices in the slots that held the light's during the depth round; from
    // here on SetShadowMatrices works from the camera.
    device->GetTransform(D3DTS_VIEW, &viewSlot);
    device->GetTransform(D3DTS_PROJECTION, &projectionSlot);
    fx->SetMatrix("mP", &projectionSlot);
    combined = viewSlot * projectionSlot;
    fx->SetFloat("Bias", bias);
    return fx->BeginPass(1);
}

HRESULT CFieldShadowMap::EndShadowReceive()
{
    ID3DXEffect* fx = effect();
    return fx != nullptr ? fx->EndPass() : E_FAIL;
}

HRESULT CFieldShadowMap::EndShadowRounds()
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    // Without the flag, a call with no preceding save would write the zeros of saved_ into the
    // device.
    if (device != nullptr && saved_valid_)
        for (int i = 0; i < 11; ++i)
            device->SetRenderState(kSavedStates[i], saved_[i]);
    saved_valid_ = false;
    return effect_ != nullptr ? effect_->End() : E_FAIL;
}

// Call it after setting the world matrix and before drawing, inside a depth or receive pass; the
// begin method of that pass decides whose view the slots hold.
HRESULT CFieldShadowMap::SetShadowMatrices(bool with_view_projection, bool with_light_view_projection)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    ID3DXEffect* fx = effect();
    if (device == nullptr || fx == nullptr)
        return E_FAIL;
    D3DXMATRIX w;
    device->GetTransform(D3DTS_WORLD, &w);
    if (with_light_view_projection) {
        // Vectors are rows here, so the world matrix comes first. This replaces the mLVP without a
        // world matrix that BeginShadowReceive set.
        const D3DXMATRIX lvp = w * lightView * lightProjection;
        fx->SetMatrix("mLVP", &lvp);
    }
    // Only one of the two is updated per call: the complete transform, or world and view alone, to
    // be used with the mP set when the round began.
    if (with_view_projection) {
        const D3DXMATRIX wvp = w * combined;
        fx->SetMatrix("mWVP", &wvp);
    } else {
        const D3DXMATRIX wv = w * viewSlot;
        fx->SetMatrix("mWV", &wv);
    }
    D3DXMATRIX tex0;
    DWORD flags = D3DTTFF_DISABLE;
    device->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &flags);
    // When the fixed pipeline applies no texture transform to stage 0, or the query fails and
    // flags keeps its initial value, the shader gets the identity, so texture coordinates pass
    // unchanged.
    if (flags == D3DTTFF_DISABLE || FAILED(device->GetTransform(D3DTS_TEXTURE0, &tex0)))
        D3DXMatrixIdentity(&tex0);
    fx->SetMatrix("mTex0", &tex0);
    return 0;
}
