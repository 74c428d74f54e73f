// The recording wrapper: every call goes to the real device; the calls that draw are also written
// as records of plain numbers, object references and offsets into one block of copied bytes.
#include "engine/graphic/device_recording.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tovel::graphic {

namespace {

// Each value names one device or buffer call. A recorder method stores it through parts_t::add()
// and replay() switches on it to make the call again. The values also index the table of names in
// summary(), so a new one needs an entry at the same position there, a case in replay() and, if
// its repeats may be left out, a case in slot_of(). write_indices has to stay last, because
// summary() checks the size of its table against it.
enum class op_t : std::uint8_t {
    render_state, sampler_state, stage_state, texture, fvf, declaration, stream, stream_freq, indices,
    transform, multiply_transform, viewport, scissor, material, light, light_enable, clip_plane,
    vertex_shader, pixel_shader, vs_float, vs_int, vs_bool, ps_float, ps_int, ps_bool,
    render_target, depth_stencil, clear, color_fill, stretch_rect, begin_scene, end_scene,
    draw, draw_indexed, draw_up, draw_indexed_up, present, present_ex, write_vertices, write_indices,
};

// One recorded call in a fixed shape, whatever its op. The struct owns nothing by itself: the
// references in first and second are taken with parts_t::hold() and given back by
// parts_t::clear(), so a plain copy of a call_t needs its own hold() for each pointer.
struct call_t {
    // What a to f mean depends on op, and replay() has to read them in the order the recording
    // method wrote them. draw_indexed uses all six: type, base vertex, lowest index, vertex count,
    // start index, primitive count. Fields a call doesn't use stay 0, which lets
    // without_repeated_states() compare all of them without looking at the op.
    op_t op;
    // A buffer write: a = the offset locked, b = the lock's flags, c = the size asked (0: to the
    // end), first = the real buffer, the bytes written in data and size.
    DWORD a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    // Null is a valid recorded value: SetTexture(0, nullptr) is stored with first null, and the
    // replay takes the texture off again.
    IUnknown* first = nullptr;  // a referenced object (texture, buffer, shader, surface ...)
    IUnknown* second = nullptr; // StretchRect's destination
    // An offset and not a pointer, because the byte block moves in memory as it grows. It means
    // something only when size is not 0; parts_t::at() answers null otherwise.
    std::size_t data = 0;       // offset of the copied bytes
    std::size_t size = 0;
};

// Vertices a draw of `count` primitives of `type` reads.
UINT vertices_of(D3DPRIMITIVETYPE type, UINT count)
{
    // For indexed draws the same number is the count of indices read. With count 4: a line list
    // gives 8, a line strip 5, a triangle list 12, a triangle strip or fan 6. An unknown type
    // gives 0, so a draw from user memory of that type is recorded without vertex bytes.
    switch (type) {
    case D3DPT_POINTLIST: return count;
    case D3DPT_LINELIST: return count * 2;
    case D3DPT_LINESTRIP: return count + 1;
    case D3DPT_TRIANGLELIST: return count * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return count + 2;
    default: return 0;
    }
}

// Keeps a float in one of the DWORD fields bit for bit; a cast would convert the value and turn a
// depth of 0.5 into 0. 1.0f is stored as 0x3F800000, and float_of() gives back exactly 1.0f.
// Clear's z travels this way.
DWORD bits_of(float v)
{
    DWORD out;
    // memcpy is the defined way to read the bits of one type as another; reading through a cast
    // pointer would break the aliasing rules.
    std::memcpy(&out, &v, sizeof out);
    return out;
}

float float_of(DWORD v)
{
    float out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

} // namespace

// The storage behind a recording: the calls in the order they were made, the bytes they carry
// packed one after another, and the count of drawing calls. It owns one reference to each non-null
// object named in calls. Its address stays the same when the call_recording_t is moved, since only
// the owning pointer changes hands.
struct call_recording_t::parts_t {
    std::vector<call_t> calls;
    std::vector<unsigned char> bytes;
    std::size_t draws = 0;

    ~parts_t() { clear(); }

    void clear()
    {
        // The references go back before the list is emptied, as the pointers are kept nowhere
        // else. Releasing may destroy an object that the game has already let go of. Afterwards
        // the parts are empty and can take a new recording.
        for (call_t& c : calls) {
            if (c.first)
                c.first->Release();
            if (c.second)
                c.second->Release();
        }
        calls.clear();
        bytes.clear();
        draws = 0;
    }
    // Copies `size` bytes (none for a null block) and answers the call to fill in.
    call_t& add(op_t op, const void* block = nullptr, std::size_t size = 0)
    {
        // The fields after op take their defaults: zeros and null pointers. The caller fills in
        // what its call needs on the reference it gets back.
        call_t c{op};
        if (block && size) {
            // The offset is taken before the insert, so it names the first of the new bytes. If
            // the block holds 100 bytes and a 64-byte matrix is added, data is 100 and size is 64,
            // and the next block starts at 164.
            c.data = bytes.size();
            c.size = size;
            const auto* from = static_cast<const unsigned char*>(block);
            bytes.insert(bytes.end(), from, from + size);
        }
        // The count behind draws() covers what puts pixels somewhere: clears, colour fills and
        // surface copies count as well as the four kinds of primitive draw. State changes, buffer
        // writes and presents don't.
        switch (op) {
        case op_t::draw:
        case op_t::draw_indexed:
        case op_t::draw_up:
        case op_t::draw_indexed_up:
        case op_t::clear:
        case op_t::color_fill:
        case op_t::stretch_rect: ++draws; break;
        default: break;
        }
        calls.push_back(c);
        // The reference is good only until the next add() to the same parts, which may move the
        // vector. Callers fill in their fields at once and don't keep it.
        return calls.back();
    }
    // Keeps `object` alive for the replay.
    static IUnknown* hold(IUnknown* object)
    {
        // Null passes through unchanged, so callers needn't test before recording an unbind. The
        // reference taken here is the one clear() releases; storing an object without hold() would
        // release it once too often.
        if (object)
            object->AddRef();
        return object;
    }
    // Null stands for "no bytes", which replay() hands on as the null argument of the recorded
    // call, for example a Clear without rectangles. The pointer holds until bytes are next added
    // or cleared.
    const void* at(const call_t& c) const { return c.size ? bytes.data() + c.data : nullptr; }
};

// A new recording has its parts from the start, so start() can point a recorder at it at once. The
// constructor, destructor and moves are defined here because the owning pointer needs the complete
// parts_t to create and delete it.
call_recording_t::call_recording_t() : parts_(std::make_unique<parts_t>()) {}
call_recording_t::~call_recording_t() = default;
call_recording_t::call_recording_t(call_recording_t&&) noexcept = default;
// The parts held before the assignment are destroyed, and with them go the references to their
// objects. The recording moved from is left without parts; the other members test for that and
// treat it as empty.
call_recording_t& call_recording_t::operator=(call_recording_t&&) noexcept = default;

std::size_t call_recording_t::calls() const { return parts_ ? parts_->calls.size() : 0; }
std::size_t call_recording_t::draws() const { return parts_ ? parts_->draws : 0; }

std::string call_recording_t::summary() const
{
    // The order has to be that of op_t, since the op is used directly as the index. The assertion
    // below catches a missing or an extra name, but not two names that have changed places.
    static const char* const names[] = {
        "render_state", "sampler_state", "stage_state", "texture", "fvf", "declaration", "stream", "stream_freq",
        "indices", "transform", "multiply_transform", "viewport", "scissor", "material", "light", "light_enable",
        "clip_plane", "vertex_shader", "pixel_shader", "vs_float", "vs_int", "vs_bool", "ps_float", "ps_int",
        "ps_bool", "render_target", "depth_stencil", "clear", "color_fill", "stretch_rect", "begin_scene",
        "end_scene", "draw", "draw_indexed", "draw_up", "draw_indexed_up", "present", "present_ex", "write_vertices",
        "write_indices"};
    static_assert(sizeof names / sizeof names[0] == std::size_t(op_t::write_indices) + 1);
    // The map sorts by name, so the text lists the calls alphabetically and not in the order they
    // were made. One scene with three draws gives "begin_scene=1 draw=3 end_scene=1". Ops that
    // weren't recorded are left out, and an empty recording gives an empty string.
    std::map<std::string, std::size_t> counts;
    if (parts_)
        for (const call_t& c : parts_->calls)
            ++counts[names[std::size_t(c.op)]];
    std::string out;
    for (const auto& [name, count] : counts)
        out += (out.empty() ? "" : " ") + name + "=" + std::to_string(count);
    return out;
}

namespace {

// The state a call sets, as (kind, index, index), for the calls whose repeats are left out.
using slot_t = std::array<DWORD, 3>;

// The first number keeps the kinds apart; the others say which stage, sampler or stream is meant,
// so that texture 0 and texture 1 are separate states. An op without a slot is kept even when it
// repeats. The numbers 5, 7 and 8 are also written out in without_repeated_states() and must agree
// with it.
std::optional<slot_t> slot_of(const call_t& c)
{
    switch (c.op) {
    case op_t::render_state: return slot_t{0, c.a, 0};
    case op_t::sampler_state: return slot_t{1, c.a, c.b};
    case op_t::stage_state: return slot_t{2, c.a, c.b};
    case op_t::texture: return slot_t{3, c.a, 0};
    // A vertex format replaces the declaration and the other way round: one state.
    case op_t::fvf:
    // Sharing the slot matters for a sequence such as format A, declaration D, format A: the
    // second A differs from the last kept setting, D, and is kept. With separate slots it would be
    // dropped and the draws after it would use D.
    case op_t::declaration: return slot_t{4, 0, 0};
    case op_t::stream: return slot_t{5, c.a, 0};
    case op_t::stream_freq: return slot_t{6, c.a, 0};
    case op_t::indices: return slot_t{7, 0, 0};
    case op_t::transform: return slot_t{8, c.a, 0};
    case op_t::vertex_shader: return slot_t{9, 0, 0};
    case op_t::pixel_shader: return slot_t{10, 0, 0};
    default: return std::nullopt;
    }
}

// Writes a recorded buffer write again: the same lock, the same bytes.
template <class Buffer> HRESULT write_again(Buffer* buffer, const call_t& c, const void* bytes)
{
    // The lock takes the size the game asked for (c.c), while the copy takes the number of bytes
    // recorded (c.size). They differ when the game asked for 0: at offset 64 of a 256-byte buffer,
    // c.c is 0 and c.size is 192.
    void* at = nullptr;
    const HRESULT hr = buffer ? buffer->Lock(c.a, c.c, &at, c.b) : D3DERR_INVALIDCALL;
    if (FAILED(hr))
        return hr;
    // With no recorded bytes the source pointer is null, so the copy is skipped. The buffer is
    // still locked and unlocked, so that the lock's flags have their effect. The result of Unlock
    // is what replay() counts.
    if (c.size)
        std::memcpy(at, bytes, c.size);
    return buffer->Unlock();
}

} // namespace

// Builds a second recording that should leave the device drawing the same with fewer calls; this
// one stays as it is. A call is dropped only if it sets its slot to what the last kept call of
// that slot already set. The first setting of each slot is kept, because the state of the device
// before the replay is unknown.
call_recording_t call_recording_t::without_repeated_states() const
{
    call_recording_t out;
    if (!parts_)
        return out;
    const parts_t& p = *parts_;
    // Each state's last kept setting.
    std::map<slot_t, const call_t*> last;
    for (const call_t& c : p.calls) {
        if (const std::optional<slot_t> slot = slot_of(c)) {
            const auto found = last.find(*slot);
            if (found != last.end()) {
                // Render state 7 set to 1, 1, 0, 1 keeps the first, third and fourth calls: the
                // second equals the last kept one, while the fourth follows a 0. A dropped call
                // doesn't replace the entry in last, as it is equal to it.
                const call_t& before = *found->second;
                // The objects are compared by address. The recording holds a reference to each, so
                // no address can have passed to a new object while the recording lasts. Copied
                // blocks are compared by content, since their offsets differ even for equal
                // matrices.
                if (before.op == c.op && before.a == c.a && before.b == c.b && before.c == c.c && before.d == c.d &&
                    before.e == c.e && before.f == c.f && before.first == c.first && before.second == c.second &&
                    before.size == c.size && (c.size == 0 || std::memcmp(p.at(before), p.at(c), c.size) == 0))
                    continue;
            }
            last[*slot] = &c;
        }
        // add() copies the bytes and counts the draw in the new recording. Copying c over the
        // result brings its numbers and pointers, but also its offset into the old block, so the
        // new offset is saved first and put back. If an earlier 64-byte matrix was dropped, offset
        // 128 here becomes 64 there.
        call_t& copy = out.parts_->add(c.op, p.at(c), c.size);
        const std::size_t data = copy.data, size = copy.size;
        copy = c;
        copy.data = data;
        copy.size = size;
        // The new recording needs references of its own, because both recordings release theirs
        // when they are cleared.
        parts_t::hold(copy.first);
        parts_t::hold(copy.second);
        // Calls that change a state without naming its value: the device takes stream 0 and the
        // indices off after a draw from user memory.
        if (c.op == op_t::multiply_transform)
            last.erase(slot_t{8, c.a, 0});
        // With the entry gone, the next SetStreamSource for stream 0 is kept even if it names the
        // same buffer as before. Dropping it would leave the draws after it without their
        // vertices.
        if (c.op == op_t::draw_up || c.op == op_t::draw_indexed_up)
            last.erase(slot_t{5, 0, 0});
        if (c.op == op_t::draw_indexed_up)
            last.erase(slot_t{7, 0, 0});
    }
    return out;
}

void call_recording_t::clear()
{
    if (parts_)
        parts_->clear();
}

// Makes the recorded calls on `device` in order and answers how many failed; a failure doesn't end
// the loop. The states set stay on the device afterwards. The objects in the records belong to the
// device they were made on, so the replay has to go there. It must not go to a wrapper that is
// recording into this same recording, since the calls added would move the list being walked.
std::size_t call_recording_t::replay(IDirect3DDevice9* device) const
{
    // Without a device each recorded call counts as failed. Without parts calls() is 0, so an
    // empty recording reports no failure.
    if (!parts_ || !device)
        return calls();
    const parts_t& p = *parts_;
    std::size_t failed = 0;
    for (const call_t& c : p.calls) {
        // One pointer under several types, of which each case uses the one its op was recorded
        // with. It is null for calls that carry no bytes.
        const void* block = p.at(c);
        const auto* floats = static_cast<const float*>(block);
        const auto* ints = static_cast<const int*>(block);
        const auto* bools = static_cast<const BOOL*>(block);
        HRESULT hr = D3D_OK;
        switch (c.op) {
        case op_t::render_state: hr = device->SetRenderState(D3DRENDERSTATETYPE(c.a), c.b); break;
        case op_t::sampler_state: hr = device->SetSamplerState(c.a, D3DSAMPLERSTATETYPE(c.b), c.c); break;
        case op_t::stage_state: hr = device->SetTextureStageState(c.a, D3DTEXTURESTAGESTATETYPE(c.b), c.c); break;
        case op_t::texture: hr = device->SetTexture(c.a, static_cast<IDirect3DBaseTexture9*>(c.first)); break;
        case op_t::fvf: hr = device->SetFVF(c.a); break;
        case op_t::declaration:
            hr = device->SetVertexDeclaration(static_cast<IDirect3DVertexDeclaration9*>(c.first));
            break;
        case op_t::stream:
            hr = device->SetStreamSource(c.a, static_cast<IDirect3DVertexBuffer9*>(c.first), c.b, c.c);
            break;
        case op_t::stream_freq: hr = device->SetStreamSourceFreq(c.a, c.b); break;
        case op_t::indices: hr = device->SetIndices(static_cast<IDirect3DIndexBuffer9*>(c.first)); break;
        case op_t::transform:
            hr = device->SetTransform(D3DTRANSFORMSTATETYPE(c.a), static_cast<const D3DMATRIX*>(block));
            break;
        case op_t::multiply_transform:
            hr = device->MultiplyTransform(D3DTRANSFORMSTATETYPE(c.a), static_cast<const D3DMATRIX*>(block));
            break;
        case op_t::viewport: hr = device->SetViewport(static_cast<const D3DVIEWPORT9*>(block)); break;
        case op_t::scissor: hr = device->SetScissorRect(static_cast<const RECT*>(block)); break;
        case op_t::material: hr = device->SetMaterial(static_cast<const D3DMATERIAL9*>(block)); break;
        case op_t::light: hr = device->SetLight(c.a, static_cast<const D3DLIGHT9*>(block)); break;
        case op_t::light_enable: hr = device->LightEnable(c.a, BOOL(c.b)); break;
        case op_t::clip_plane: hr = device->SetClipPlane(c.a, floats); break;
        case op_t::vertex_shader:
            hr = device->SetVertexShader(static_cast<IDirect3DVertexShader9*>(c.first));
            break;
        case op_t::pixel_shader: hr = device->SetPixelShader(static_cast<IDirect3DPixelShader9*>(c.first)); break;
        case op_t::vs_float: hr = device->SetVertexShaderConstantF(c.a, floats, c.b); break;
        case op_t::vs_int: hr = device->SetVertexShaderConstantI(c.a, ints, c.b); break;
        case op_t::vs_bool: hr = device->SetVertexShaderConstantB(c.a, bools, c.b); break;
        case op_t::ps_float: hr = device->SetPixelShaderConstantF(c.a, floats, c.b); break;
        case op_t::ps_int: hr = device->SetPixelShaderConstantI(c.a, ints, c.b); break;
        case op_t::ps_bool: hr = device->SetPixelShaderConstantB(c.a, bools, c.b); break;
        case op_t::render_target:
            hr = device->SetRenderTarget(c.a, static_cast<IDirect3DSurface9*>(c.first));
            break;
        case op_t::depth_stencil:
            hr = device->SetDepthStencilSurface(static_cast<IDirect3DSurface9*>(c.first));
            break;
        case op_t::clear:
            // The rectangle count was recorded as 0 when no rectangles were given, so the null
            // block and the count agree. The depth comes back from its bits.
            hr = device->Clear(c.a, static_cast<const D3DRECT*>(block), c.b, c.c, float_of(c.d), c.e);
            break;
        case op_t::color_fill:
            hr = device->ColorFill(static_cast<IDirect3DSurface9*>(c.first), c.b ? static_cast<const RECT*>(block) : nullptr,
                                   c.a);
            break;
        case op_t::stretch_rect: {
            // Both rectangles are in the block whether they were given or not, so the
            // destination's is at rects + 1 in either case. c.b and c.c say which were really
            // given; the other one is zeros and is passed as null, meaning the whole surface.
            const auto* rects = static_cast<const RECT*>(block);
            hr = device->StretchRect(static_cast<IDirect3DSurface9*>(c.first), c.b ? rects : nullptr,
                                     static_cast<IDirect3DSurface9*>(c.second), c.c ? rects + 1 : nullptr,
                                     D3DTEXTUREFILTERTYPE(c.a));
            break;
        }
        case op_t::begin_scene: hr = device->BeginScene(); break;
        case op_t::end_scene: hr = device->EndScene(); break;
        case op_t::draw: hr = device->DrawPrimitive(D3DPRIMITIVETYPE(c.a), c.b, c.c); break;
        case op_t::draw_indexed:
            // The base vertex is signed but was stored in a DWORD. The cast brings the sign back:
            // -4 was stored as 0xFFFFFFFC and becomes -4 again.
            hr = device->DrawIndexedPrimitive(D3DPRIMITIVETYPE(c.a), INT(c.b), c.c, c.d, c.e, c.f);
            break;
        case op_t::draw_up: hr = device->DrawPrimitiveUP(D3DPRIMITIVETYPE(c.a), c.b, block, c.c); break;
        case op_t::draw_indexed_up: {
            // The indices, then the vertices from vertex 0.
            const auto* indices = static_cast<const unsigned char*>(block);
            // The start of the vertices isn't stored but worked out again, so this has to match
            // the sum in DrawIndexedPrimitiveUP(). Two triangles of a list with 16-bit indices use
            // 6 * 2 = 12 bytes, so the vertices begin at byte 12.
            const std::size_t index_bytes = std::size_t(vertices_of(D3DPRIMITIVETYPE(c.a), c.d)) *
                                            (D3DFORMAT(c.e) == D3DFMT_INDEX32 ? 4u : 2u);
            hr = device->DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE(c.a), c.b, c.c, c.d, indices, D3DFORMAT(c.e),
                                                indices + index_bytes, c.f);
            break;
        }
        // The arguments of the original present aren't in the record. The replay presents with
        // none, which means the whole back buffer to the device's own window.
        case op_t::present: hr = device->Present(nullptr, nullptr, nullptr, nullptr); break;
        case op_t::present_ex: {
            IDirect3DDevice9Ex* ex = nullptr;
            // The device may be a plain IDirect3DDevice9. If it doesn't answer for the extended
            // interface, the frame is shown with Present and the recorded flags in c.a are not
            // used. The reference the query gave is released right after the call.
            if (SUCCEEDED(device->QueryInterface(__uuidof(IDirect3DDevice9Ex), reinterpret_cast<void**>(&ex))) && ex) {
                hr = ex->PresentEx(nullptr, nullptr, nullptr, nullptr, c.a);
                ex->Release();
            } else {
                hr = device->Present(nullptr, nullptr, nullptr, nullptr);
            }
            break;
        }
        case op_t::write_vertices: hr = write_again(static_cast<IDirect3DVertexBuffer9*>(c.first), c, block); break;
        case op_t::write_indices: hr = write_again(static_cast<IDirect3DIndexBuffer9*>(c.first), c, block); break;
        }
        if (FAILED(hr))
            ++failed;
    }
    return failed;
}

namespace {

// The IUnknown of the wrappers: `self` answers for the interfaces `own` names itself, the real
// object behind it for any other.
template <class Self>
HRESULT answer_query(Self* self, IUnknown* real, REFIID iid, void** out, std::initializer_list<IID> own)
{
    // The caller passes the list of interfaces its wrapper can stand for. Callers convert `this`
    // to the interface type first, so that the address handed out is that of the interface.
    if (!out)
        return E_POINTER;
    for (const IID& mine : own)
        if (iid == mine) {
            *out = self;
            // Each pointer handed out counts as a reference, as COM requires; the receiver gives
            // it back with Release().
            self->AddRef();
            return S_OK;
        }
    // The object answered here is the real one or something it supplies, with a reference on that
    // object and not on the wrapper.
    return real->QueryInterface(iid, out);
}

// Lets go of one of a wrapper's references; `remove` deletes it with the last.
template <class Remove> ULONG let_go(ULONG& references, Remove remove)
{
    // The count lives inside the object that remove() deletes. The new value is therefore copied
    // first, and `references` must not be touched after remove() has run.
    const ULONG left = --references;
    if (left == 0)
        remove();
    return left;
}

// The buffers a wrapper made, by the real buffers they stand for, and the recording that takes
// their writes while one does.
struct buffer_book_t {
    // Null while buffer writes aren't recorded. start() sets it to the recording that takes the
    // calls, or leaves it null when only the calls are wanted.
    call_recording_t::parts_t* writes = nullptr;
    std::unordered_map<const void*, void*> wrapper_of;

    // The wrapper of a real buffer the device answered with (its reference moved to the wrapper).
    template <class Interface> void wrap(Interface** buffer) const
    {
        // The device knows real buffers only, so what GetStreamSource and GetIndices answer has to
        // be turned back into the pointer the game was given at creation. Null, and a buffer
        // without a wrapper in the book, stay as they are.
        if (!buffer || !*buffer || wrapper_of.empty())
            return;
        const auto found = wrapper_of.find(*buffer);
        if (found == wrapper_of.end())
            return;
        auto* wrapper = static_cast<Interface*>(found->second);
        // The device's answer came with a reference on the real buffer. The caller is to own one
        // on the wrapper instead, so one is added there and the real one given back. The wrapper
        // has a reference of its own to the real buffer, which therefore survives the Release.
        wrapper->AddRef();
        (*buffer)->Release();
        *buffer = wrapper;
    }
};

// A vertex or index buffer made through the wrapper: every call goes to the real buffer; what a
// lock wrote is copied into the recording that takes writes, at the unlock, as one call that
// locks the real buffer the same way and writes the same bytes.
template <class Interface, class Desc, op_t Write> class buffer_wrapper_t final : public Interface {
public:
    // Takes over the reference that came with the newly created real buffer, so there is no AddRef
    // on it here; the destructor releases it. The device wrapper does get a reference: the book
    // lives inside it, so it has to last as long as this buffer does.
    buffer_wrapper_t(Interface* real, IDirect3DDevice9* device, buffer_book_t& book)
        : real_(real), device_(device), book_(book)
    {
        device_->AddRef();
        book_.wrapper_of[real_] = this;
        methods_ = methods_of(this);
    }

    // The real buffer behind `buffer` when it is one of these wrappers (its table of methods is
    // theirs); any other as it is.
    static Interface* real(Interface* buffer)
    {
        // Buffers made elsewhere reach this test too, and the cast below is valid only for our
        // own. Before the first wrapper of this kind exists methods_ is null, and the buffer is
        // answered unchanged.
        if (!buffer || !methods_ || methods_of(buffer) != methods_)
            return buffer;
        return static_cast<buffer_wrapper_t*>(buffer)->real_;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        return answer_query(static_cast<Interface*>(this), real_, iid, out,
                            {__uuidof(IUnknown), __uuidof(IDirect3DResource9), __uuidof(Interface)});
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    // The destructor is private, so this is the way a wrapper ends. The real buffer may live on
    // after it, for example while it is still set on the device or held by a recording.
    ULONG STDMETHODCALLTYPE Release() override { return let_go(references_, [this] { delete this; }); }
    // The device it was made through: the wrapper.
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override
    {
        if (!device)
            return D3DERR_INVALIDCALL;
        device_->AddRef();
        *device = device_;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) override
    {
        return real_->SetPrivateData(guid, data, size, flags);
    }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, void* data, DWORD* size) override
    {
        return real_->GetPrivateData(guid, data, size);
    }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID guid) override { return real_->FreePrivateData(guid); }
    DWORD STDMETHODCALLTYPE SetPriority(DWORD priority) override { return real_->SetPriority(priority); }
    DWORD STDMETHODCALLTYPE GetPriority() override { return real_->GetPriority(); }
    void STDMETHODCALLTYPE PreLoad() override { real_->PreLoad(); }
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return real_->GetType(); }
    HRESULT STDMETHODCALLTYPE GetDesc(Desc* desc) override { return real_->GetDesc(desc); }

    HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        const HRESULT hr = real_->Lock(offset, size, data, flags);
        // Nothing is copied yet, as the game writes after this returns. The entry keeps the
        // address and the arguments of the lock for Unlock(), and also the recording that was
        // active, so that Unlock() can tell whether it is still the same one.
        if (SUCCEEDED(hr) && data && book_.writes)
            locks_.push_back({*data, offset, size, flags, book_.writes});
        return hr;
    }
    // The bytes of a lock made while a recording took writes go to it, if it still does; a
    // read-only lock wrote nothing.
    HRESULT STDMETHODCALLTYPE Unlock() override
    {
        if (!locks_.empty()) {
            // Locks are matched from the last one back: an Unlock belongs to the latest entry in
            // the list.
            const lock_t lock = locks_.back();
            locks_.pop_back();
            // A lock made during one recording and unlocked after stop(), or during another
            // recording, is written to neither. The pointer in the entry is only compared before
            // this test has passed, since its recording may be gone by then.
            if (lock.into && lock.into == book_.writes && !(lock.flags & D3DLOCK_READONLY)) {
                Desc desc{};
                // A lock of size 0 reaches to the end of the buffer, so the length comes from the
                // description: 256 bytes locked from offset 64 give 192. The comparison with the
                // offset keeps the unsigned subtraction from wrapping round; if it fails, the
                // length is 0 and no bytes are copied.
                const bool sized = SUCCEEDED(real_->GetDesc(&desc)) && desc.Size > lock.offset;
                const UINT whole = sized ? desc.Size - lock.offset : 0;
                call_t& c = lock.into->add(Write, lock.at, lock.size ? lock.size : whole);
                c.a = lock.offset;
                c.b = lock.flags;
                c.c = lock.size;
                // The record names the real buffer, so the replay writes to it directly and isn't
                // recorded in its turn. It also keeps the buffer alive after the game has released
                // the wrapper.
                c.first = call_recording_t::parts_t::hold(real_);
            }
        }
        // This has to come after the copy above: the locked memory may no longer be read once the
        // real buffer is unlocked.
        return real_->Unlock();
    }

private:
    ~buffer_wrapper_t()
    {
        // The entry goes first, so that the book can't answer with a deleted wrapper. The device
        // is released last because this may be its final reference, and the book would be deleted
        // along with it.
        book_.wrapper_of.erase(real_);
        real_->Release();
        device_->Release();
    }

    struct lock_t {
        void* at;
        UINT offset, size;
        DWORD flags;
        // Set from the book at the time of the lock and used by Unlock() for comparison; it owns
        // nothing.
        call_recording_t::parts_t* into;
    };
    // A COM object begins with its table of methods.
    static const void* methods_of(const Interface* object) { return *reinterpret_cast<const void* const*>(object); }
    // One value for each instantiation, so vertex and index wrappers are told apart. Each
    // constructor sets it to the same table; the class is final, so no derived class can bring
    // another.
    static inline const void* methods_ = nullptr;
    Interface* real_;
    IDirect3DDevice9* device_;
    buffer_book_t& book_;
    std::vector<lock_t> locks_;
    // Starts at 1 for the pointer that CreateVertexBuffer or CreateIndexBuffer hands to the game.
    ULONG references_ = 1;
};

using vertex_buffer_wrapper_t = buffer_wrapper_t<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC, op_t::write_vertices>;
using index_buffer_wrapper_t = buffer_wrapper_t<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC, op_t::write_indices>;

} // namespace

// The device the game calls in place of the real one. Recorded methods call the real device first
// and add to `into` afterwards, so the game gets the real result and a failed call leaves no
// record. It is counted on its own: the recorder, the game and the buffer wrappers each hold
// references, and it can outlive the recorder.
class device_recorder_t::wrapper_t final : public IDirect3DDevice9Ex {
public:
    wrapper_t(IDirect3DDevice9Ex* real, buffers_t buffers) : real_(real), wraps_buffers_(buffers == buffers_t::wrapped)
    {
        real_->AddRef();
    }
    // The recording that takes the calls, or null when none does. It isn't owned;
    // device_recorder_t sets it in start() and clears it in stop() and in its destructor.
    call_recording_t::parts_t* into = nullptr;
    buffer_book_t book;
    IDirect3DDevice9Ex* real() const { return real_; }

    // IUnknown: the wrapper answers for both device interfaces itself, so nothing slips past it.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        return answer_query(static_cast<IDirect3DDevice9Ex*>(this), real_, iid, out,
                            {__uuidof(IUnknown), __uuidof(IDirect3DDevice9), __uuidof(IDirect3DDevice9Ex)});
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return let_go(references_, [this] { delete this; }); }

    // Recorded calls: forwarded, and written down when they succeeded while recording.
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        // The real call is an argument here, so it has been made by the time numbers() runs and
        // looks at its result. The methods that go through held() and constants() work in the same
        // way.
        return numbers(op_t::render_state, real_->SetRenderState(state, value), {DWORD(state), value});
    }
    HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value) override
    {
        return numbers(op_t::sampler_state, real_->SetSamplerState(sampler, state, value), {sampler, DWORD(state), value});
    }
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override
    {
        return numbers(op_t::stage_state, real_->SetTextureStageState(stage, state, value), {stage, DWORD(state), value});
    }
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override
    {
        const HRESULT hr = real_->SetTexture(stage, texture);
        if (keep(hr)) {
            call_t& c = into->add(op_t::texture);
            c.a = stage;
            // Textures aren't wrapped, so the pointer from the game is already the real object and
            // can be recorded as it is.
            c.first = call_recording_t::parts_t::hold(texture);
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetFVF(DWORD fvf) override { return numbers(op_t::fvf, real_->SetFVF(fvf), {fvf}); }
    HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override
    {
        return held(op_t::declaration, declaration, real_->SetVertexDeclaration(declaration));
    }
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override
    {
        // The real device can't use a wrapper, so the real buffer is passed on. The record holds
        // the real one as well, which is what replay() sets.
        buffer = vertex_buffer_wrapper_t::real(buffer);
        const HRESULT hr = real_->SetStreamSource(stream, buffer, offset, stride);
        if (keep(hr)) {
            call_t& c = into->add(op_t::stream);
            c.a = stream;
            c.b = offset;
            c.c = stride;
            c.first = call_recording_t::parts_t::hold(buffer);
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetStreamSourceFreq(UINT stream, UINT frequency) override
    {
        return numbers(op_t::stream_freq, real_->SetStreamSourceFreq(stream, frequency), {stream, frequency});
    }
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* buffer) override
    {
        // The parameter itself is replaced, so that the device and the record both get the real
        // buffer.
        buffer = index_buffer_wrapper_t::real(buffer);
        return held(op_t::indices, buffer, real_->SetIndices(buffer));
    }
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override
    {
        const HRESULT hr = real_->SetTransform(state, matrix);
        // The matrix is copied into the recording, so the game may change or free its own after
        // the call. The null test keeps a record without bytes from being written, which the
        // replay couldn't use.
        if (keep(hr) && matrix)
            into->add(op_t::transform, matrix, sizeof *matrix).a = DWORD(state);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override
    {
        const HRESULT hr = real_->MultiplyTransform(state, matrix);
        if (keep(hr) && matrix)
            into->add(op_t::multiply_transform, matrix, sizeof *matrix).a = DWORD(state);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* viewport) override
    {
        const HRESULT hr = real_->SetViewport(viewport);
        if (keep(hr) && viewport)
            into->add(op_t::viewport, viewport, sizeof *viewport);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetScissorRect(const RECT* rect) override
    {
        const HRESULT hr = real_->SetScissorRect(rect);
        if (keep(hr) && rect)
            into->add(op_t::scissor, rect, sizeof *rect);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9* material) override
    {
        const HRESULT hr = real_->SetMaterial(material);
        if (keep(hr) && material)
            into->add(op_t::material, material, sizeof *material);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT9* light) override
    {
        const HRESULT hr = real_->SetLight(index, light);
        if (keep(hr) && light)
            into->add(op_t::light, light, sizeof *light).a = index;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD index, WINBOOL enable) override
    {
        return numbers(op_t::light_enable, real_->LightEnable(index, enable), {index, DWORD(enable)});
    }
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, const float* plane) override
    {
        const HRESULT hr = real_->SetClipPlane(index, plane);
        // A plane is four floats, 16 bytes; the pointer type doesn't say so, which is why the size
        // is written out here.
        if (keep(hr) && plane)
            into->add(op_t::clip_plane, plane, 4 * sizeof(float)).a = index;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* shader) override
    {
        return held(op_t::vertex_shader, shader, real_->SetVertexShader(shader));
    }
    HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* shader) override
    {
        return held(op_t::pixel_shader, shader, real_->SetPixelShader(shader));
    }
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT reg, const float* data, UINT count) override
    {
        // Float and integer registers hold four values each, and count is in registers: 3
        // registers from reg 10 copy 3 * 16 = 48 bytes. Boolean registers hold a single value, so
        // there 3 registers copy 12 bytes.
        return constants(op_t::vs_float, reg, data, count, 4 * sizeof(float),
                         real_->SetVertexShaderConstantF(reg, data, count));
    }
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantI(UINT reg, const int* data, UINT count) override
    {
        return constants(op_t::vs_int, reg, data, count, 4 * sizeof(int), real_->SetVertexShaderConstantI(reg, data, count));
    }
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantB(UINT reg, const WINBOOL* data, UINT count) override
    {
        return constants(op_t::vs_bool, reg, data, count, sizeof(WINBOOL), real_->SetVertexShaderConstantB(reg, data, count));
    }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT reg, const float* data, UINT count) override
    {
        return constants(op_t::ps_float, reg, data, count, 4 * sizeof(float),
                         real_->SetPixelShaderConstantF(reg, data, count));
    }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantI(UINT reg, const int* data, UINT count) override
    {
        return constants(op_t::ps_int, reg, data, count, 4 * sizeof(int), real_->SetPixelShaderConstantI(reg, data, count));
    }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantB(UINT reg, const WINBOOL* data, UINT count) override
    {
        return constants(op_t::ps_bool, reg, data, count, sizeof(WINBOOL), real_->SetPixelShaderConstantB(reg, data, count));
    }
    HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override
    {
        const HRESULT hr = real_->SetRenderTarget(index, surface);
        if (keep(hr)) {
            call_t& c = into->add(op_t::render_target);
            c.a = index;
            c.first = call_recording_t::parts_t::hold(surface);
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9* surface) override
    {
        return held(op_t::depth_stencil, surface, real_->SetDepthStencilSurface(surface));
    }
    HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override
    {
        const HRESULT hr = real_->Clear(count, rects, flags, colour, z, stencil);
        if (keep(hr)) {
            // Without rectangles the count is recorded as 0 along with the missing block, so
            // replay() clears the whole target.
            call_t& c = into->add(op_t::clear, rects, rects ? count * sizeof(D3DRECT) : 0);
            c.a = rects ? count : 0;
            c.b = flags;
            c.c = colour;
            c.d = bits_of(z);
            c.e = stencil;
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR colour) override
    {
        const HRESULT hr = real_->ColorFill(surface, rect, colour);
        if (keep(hr)) {
            call_t& c = into->add(op_t::color_fill, rect, rect ? sizeof *rect : 0);
            c.a = colour;
            c.b = rect ? 1 : 0;
            c.first = call_recording_t::parts_t::hold(surface);
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9* from, const RECT* from_rect, IDirect3DSurface9* to,
                                          const RECT* to_rect, D3DTEXTUREFILTERTYPE filter) override
    {
        const HRESULT hr = real_->StretchRect(from, from_rect, to, to_rect, filter);
        if (keep(hr)) {
            // Zeroed first, so that a rectangle that wasn't given has defined content. Both are
            // stored to keep the destination's at a fixed place. With only to_rect given, c.b is
            // 0, c.c is 1 and the block is 16 zero bytes followed by the rectangle.
            RECT rects[2]{};
            if (from_rect)
                rects[0] = *from_rect;
            if (to_rect)
                rects[1] = *to_rect;
            call_t& c = into->add(op_t::stretch_rect, rects, sizeof rects);
            c.a = DWORD(filter);
            c.b = from_rect ? 1 : 0;
            c.c = to_rect ? 1 : 0;
            c.first = call_recording_t::parts_t::hold(from);
            c.second = call_recording_t::parts_t::hold(to);
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE BeginScene() override { return numbers(op_t::begin_scene, real_->BeginScene(), {}); }
    HRESULT STDMETHODCALLTYPE EndScene() override { return numbers(op_t::end_scene, real_->EndScene(), {}); }
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override
    {
        return numbers(op_t::draw, real_->DrawPrimitive(type, start, count), {DWORD(type), start, count});
    }
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base, UINT lowest, UINT vertices,
                                                   UINT start, UINT count) override
    {
        return numbers(op_t::draw_indexed, real_->DrawIndexedPrimitive(type, base, lowest, vertices, start, count),
                       {DWORD(type), DWORD(base), lowest, vertices, start, count});
    }
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) override
    {
        const HRESULT hr = real_->DrawPrimitiveUP(type, count, data, stride);
        if (keep(hr) && data) {
            // The vertices lie in the game's memory, which may be reused after the call, so they
            // are copied. Two triangles of a list with a stride of 20 take 6 * 20 = 120 bytes.
            call_t& c = into->add(op_t::draw_up, data, std::size_t(vertices_of(type, count)) * stride);
            c.a = DWORD(type);
            c.b = count;
            c.c = stride;
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT lowest, UINT vertices, UINT count,
                                                     const void* indices, D3DFORMAT format, const void* data,
                                                     UINT stride) override
    {
        const HRESULT hr = real_->DrawIndexedPrimitiveUP(type, lowest, vertices, count, indices, format, data, stride);
        if (keep(hr) && indices && data) {
            // One block: the indices, then the vertices from vertex 0 up to the highest one used.
            const std::size_t index_bytes =
                std::size_t(vertices_of(type, count)) * (format == D3DFMT_INDEX32 ? 4u : 2u);
            // Indices count from vertex 0 of the data even when the lowest used is higher, so the
            // unused vertices in front are copied too. With lowest 4, 4 vertices and a stride of
            // 16 this is (4 + 4) * 16 = 128 bytes. Leaving out the front would mean rewriting each
            // index.
            const std::size_t vertex_bytes = (std::size_t(lowest) + vertices) * stride;
            // The two parts are joined in a temporary block, because a call has room for one
            // offset and one size.
            std::vector<unsigned char> block(index_bytes + vertex_bytes);
            std::memcpy(block.data(), indices, index_bytes);
            std::memcpy(block.data() + index_bytes, data, vertex_bytes);
            call_t& c = into->add(op_t::draw_indexed_up, block.data(), block.size());
            c.a = DWORD(type);
            c.b = lowest;
            c.c = vertices;
            c.d = count;
            c.e = DWORD(format);
            c.f = stride;
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Present(const RECT* from, const RECT* to, HWND window, const RGNDATA* dirty) override
    {
        return numbers(op_t::present, real_->Present(from, to, window, dirty), {});
    }
    HRESULT STDMETHODCALLTYPE PresentEx(const RECT* from, const RECT* to, HWND window, const RGNDATA* dirty,
                                        DWORD flags) override
    {
        // The flags alone are kept; the rectangles, the window and the dirty region are not part
        // of the record.
        return numbers(op_t::present_ex, real_->PresentEx(from, to, window, dirty, flags), {flags});
    }

    // Every other call goes straight through.
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override { return real_->TestCooperativeLevel(); }
    UINT STDMETHODCALLTYPE GetAvailableTextureMem() override { return real_->GetAvailableTextureMem(); }
    HRESULT STDMETHODCALLTYPE EvictManagedResources() override { return real_->EvictManagedResources(); }
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9 **d3d9) override { return real_->GetDirect3D(d3d9); }
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9 *caps) override { return real_->GetDeviceCaps(caps); }
    HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT swapchain_idx, D3DDISPLAYMODE *mode) override { return real_->GetDisplayMode(swapchain_idx, mode); }
    HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS *parameters) override { return real_->GetCreationParameters(parameters); }
    HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT hotspot_x, UINT hotspot_y, IDirect3DSurface9 *bitmap) override { return real_->SetCursorProperties(hotspot_x, hotspot_y, bitmap); }
    void STDMETHODCALLTYPE SetCursorPosition(int x, int y, DWORD flags) override { real_->SetCursorPosition(x, y, flags); }
    WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL show) override { return real_->ShowCursor(show); }
    HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS *parameters, IDirect3DSwapChain9 **swapchain) override { return real_->CreateAdditionalSwapChain(parameters, swapchain); }
    HRESULT STDMETHODCALLTYPE GetSwapChain(UINT swapchain_idx, IDirect3DSwapChain9 **swapchain) override { return real_->GetSwapChain(swapchain_idx, swapchain); }
    UINT STDMETHODCALLTYPE GetNumberOfSwapChains() override { return real_->GetNumberOfSwapChains(); }
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS *parameters) override { return real_->Reset(parameters); }
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT swapchain_idx, UINT backbuffer_idx, D3DBACKBUFFER_TYPE backbuffer_type, IDirect3DSurface9 **backbuffer) override { return real_->GetBackBuffer(swapchain_idx, backbuffer_idx, backbuffer_type, backbuffer); }
    HRESULT STDMETHODCALLTYPE GetRasterStatus(UINT swapchain_idx, D3DRASTER_STATUS *raster_status) override { return real_->GetRasterStatus(swapchain_idx, raster_status); }
    HRESULT STDMETHODCALLTYPE SetDialogBoxMode(WINBOOL enable) override { return real_->SetDialogBoxMode(enable); }
    void STDMETHODCALLTYPE SetGammaRamp(UINT swapchain_idx, DWORD flags, const D3DGAMMARAMP *ramp) override { real_->SetGammaRamp(swapchain_idx, flags, ramp); }
    void STDMETHODCALLTYPE GetGammaRamp(UINT swapchain_idx, D3DGAMMARAMP *ramp) override { real_->GetGammaRamp(swapchain_idx, ramp); }
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9 **texture, HANDLE *shared_handle) override { return real_->CreateTexture(width, height, levels, usage, format, pool, texture, shared_handle); }
    HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9 **texture, HANDLE *shared_handle) override { return real_->CreateVolumeTexture(width, height, depth, levels, usage, format, pool, texture, shared_handle); }
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT edge_length, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DCubeTexture9 **texture, HANDLE *shared_handle) override { return real_->CreateCubeTexture(edge_length, levels, usage, format, pool, texture, shared_handle); }
    // A buffer made through a wrapper that wraps buffers is one of its own around the real one.
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT size, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9 **buffer, HANDLE *shared_handle) override
    {
        const HRESULT hr = real_->CreateVertexBuffer(size, usage, fvf, pool, buffer, shared_handle);
        // The wrapper goes back in place of the real buffer and takes over its reference. It is
        // entered in this device's book, where GetStreamSource() finds it. Without wraps_buffers_
        // the game gets the real buffer, and what it writes there isn't seen.
        if (SUCCEEDED(hr) && wraps_buffers_ && buffer && *buffer)
            *buffer = new vertex_buffer_wrapper_t(*buffer, this, book);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT size, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9 **buffer, HANDLE *shared_handle) override
    {
        const HRESULT hr = real_->CreateIndexBuffer(size, usage, format, pool, buffer, shared_handle);
        if (SUCCEEDED(hr) && wraps_buffers_ && buffer && *buffer)
            *buffer = new index_buffer_wrapper_t(*buffer, this, book);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample_type, DWORD multisample_quality, WINBOOL lockable, IDirect3DSurface9 **surface, HANDLE *shared_handle) override { return real_->CreateRenderTarget(width, height, format, multisample_type, multisample_quality, lockable, surface, shared_handle); }
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample_type, DWORD multisample_quality, WINBOOL discard, IDirect3DSurface9 **surface, HANDLE *shared_handle) override { return real_->CreateDepthStencilSurface(width, height, format, multisample_type, multisample_quality, discard, surface, shared_handle); }
    HRESULT STDMETHODCALLTYPE UpdateSurface(IDirect3DSurface9 *src_surface, const RECT *src_rect, IDirect3DSurface9 *dst_surface, const POINT *dst_point) override { return real_->UpdateSurface(src_surface, src_rect, dst_surface, dst_point); }
    HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture9 *src_texture, IDirect3DBaseTexture9 *dst_texture) override { return real_->UpdateTexture(src_texture, dst_texture); }
    HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9 *render_target, IDirect3DSurface9 *dst_surface) override { return real_->GetRenderTargetData(render_target, dst_surface); }
    HRESULT STDMETHODCALLTYPE GetFrontBufferData(UINT swapchain_idx, IDirect3DSurface9 *dst_surface) override { return real_->GetFrontBufferData(swapchain_idx, dst_surface); }
    HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, IDirect3DSurface9 **surface, HANDLE *shared_handle) override { return real_->CreateOffscreenPlainSurface(width, height, format, pool, surface, shared_handle); }
    HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD idx, IDirect3DSurface9 **surface) override { return real_->GetRenderTarget(idx, surface); }
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9 **depth_stencil) override { return real_->GetDepthStencilSurface(depth_stencil); }
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX *matrix) override { return real_->GetTransform(State, matrix); }
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9 *viewport) override { return real_->GetViewport(viewport); }
    HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9 *material) override { return real_->GetMaterial(material); }
    HRESULT STDMETHODCALLTYPE GetLight(DWORD idx, D3DLIGHT9 *light) override { return real_->GetLight(idx, light); }
    HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD idx, WINBOOL *enable) override { return real_->GetLightEnable(idx, enable); }
    HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD idx, float *plane) override { return real_->GetClipPlane(idx, plane); }
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, DWORD *value) override { return real_->GetRenderState(state, value); }
    HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9 **stateblock) override { return real_->CreateStateBlock(type, stateblock); }
    HRESULT STDMETHODCALLTYPE BeginStateBlock() override { return real_->BeginStateBlock(); }
    HRESULT STDMETHODCALLTYPE EndStateBlock(IDirect3DStateBlock9 **stateblock) override { return real_->EndStateBlock(stateblock); }
    HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS9 *clip_status) override { return real_->SetClipStatus(clip_status); }
    HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS9 *clip_status) override { return real_->GetClipStatus(clip_status); }
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, IDirect3DBaseTexture9 **texture) override { return real_->GetTexture(stage, texture); }
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD *value) override { return real_->GetTextureStageState(stage, state, value); }
    HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD sampler_idx, D3DSAMPLERSTATETYPE state, DWORD *value) override { return real_->GetSamplerState(sampler_idx, state, value); }
    HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD *pass_count) override { return real_->ValidateDevice(pass_count); }
    HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT palette_idx, const PALETTEENTRY *entries) override { return real_->SetPaletteEntries(palette_idx, entries); }
    HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT palette_idx, PALETTEENTRY *entries) override { return real_->GetPaletteEntries(palette_idx, entries); }
    HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT palette_idx) override { return real_->SetCurrentTexturePalette(palette_idx); }
    HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT *palette_idx) override { return real_->GetCurrentTexturePalette(palette_idx); }
    HRESULT STDMETHODCALLTYPE GetScissorRect(RECT *rect) override { return real_->GetScissorRect(rect); }
    HRESULT STDMETHODCALLTYPE SetSoftwareVertexProcessing(WINBOOL software) override { return real_->SetSoftwareVertexProcessing(software); }
    WINBOOL STDMETHODCALLTYPE GetSoftwareVertexProcessing() override { return real_->GetSoftwareVertexProcessing(); }
    HRESULT STDMETHODCALLTYPE SetNPatchMode(float segment_count) override { return real_->SetNPatchMode(segment_count); }
    float STDMETHODCALLTYPE GetNPatchMode() override { return real_->GetNPatchMode(); }
    // Not recorded, but the destination may be one of our wrappers and has to be exchanged for the
    // real buffer before the real device sees it.
    HRESULT STDMETHODCALLTYPE ProcessVertices(UINT src_start_idx, UINT dst_idx, UINT vertex_count, IDirect3DVertexBuffer9 *dst_buffer, IDirect3DVertexDeclaration9 *declaration, DWORD flags) override { return real_->ProcessVertices(src_start_idx, dst_idx, vertex_count, vertex_buffer_wrapper_t::real(dst_buffer), declaration, flags); }
    HRESULT STDMETHODCALLTYPE CreateVertexDeclaration(const D3DVERTEXELEMENT9 *elements, IDirect3DVertexDeclaration9 **declaration) override { return real_->CreateVertexDeclaration(elements, declaration); }
    HRESULT STDMETHODCALLTYPE GetVertexDeclaration(IDirect3DVertexDeclaration9 **declaration) override { return real_->GetVertexDeclaration(declaration); }
    HRESULT STDMETHODCALLTYPE GetFVF(DWORD *fvf) override { return real_->GetFVF(fvf); }
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD *byte_code, IDirect3DVertexShader9 **shader) override { return real_->CreateVertexShader(byte_code, shader); }
    HRESULT STDMETHODCALLTYPE GetVertexShader(IDirect3DVertexShader9 **shader) override { return real_->GetVertexShader(shader); }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantF(UINT reg_idx, float *data, UINT count) override { return real_->GetVertexShaderConstantF(reg_idx, data, count); }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantI(UINT reg_idx, int *data, UINT count) override { return real_->GetVertexShaderConstantI(reg_idx, data, count); }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantB(UINT reg_idx, WINBOOL *data, UINT count) override { return real_->GetVertexShaderConstantB(reg_idx, data, count); }
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT stream_idx, IDirect3DVertexBuffer9 **buffer, UINT *offset, UINT *stride) override
    {
        const HRESULT hr = real_->GetStreamSource(stream_idx, buffer, offset, stride);
        // The out parameter is looked at only after success, when the real device has filled it
        // in.
        if (SUCCEEDED(hr))
            book.wrap(buffer);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetStreamSourceFreq(UINT stream_idx, UINT *frequency) override { return real_->GetStreamSourceFreq(stream_idx, frequency); }
    HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9 **buffer) override
    {
        const HRESULT hr = real_->GetIndices(buffer);
        // As for streams, the game gets back the wrapper it passed to SetIndices(), with a
        // reference it has to release.
        if (SUCCEEDED(hr))
            book.wrap(buffer);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD *byte_code, IDirect3DPixelShader9 **shader) override { return real_->CreatePixelShader(byte_code, shader); }
    HRESULT STDMETHODCALLTYPE GetPixelShader(IDirect3DPixelShader9 **shader) override { return real_->GetPixelShader(shader); }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantF(UINT reg_idx, float *data, UINT count) override { return real_->GetPixelShaderConstantF(reg_idx, data, count); }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantI(UINT reg_idx, int *data, UINT count) override { return real_->GetPixelShaderConstantI(reg_idx, data, count); }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantB(UINT reg_idx, WINBOOL *data, UINT count) override { return real_->GetPixelShaderConstantB(reg_idx, data, count); }
    HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT handle, const float *segment_count, const D3DRECTPATCH_INFO *patch_info) override { return real_->DrawRectPatch(handle, segment_count, patch_info); }
    HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT handle, const float *segment_count, const D3DTRIPATCH_INFO *patch_info) override { return real_->DrawTriPatch(handle, segment_count, patch_info); }
    HRESULT STDMETHODCALLTYPE DeletePatch(UINT handle) override { return real_->DeletePatch(handle); }
    HRESULT STDMETHODCALLTYPE CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9 **query) override { return real_->CreateQuery(type, query); }
    HRESULT STDMETHODCALLTYPE SetConvolutionMonoKernel(UINT width, UINT height, float *rows, float *columns) override { return real_->SetConvolutionMonoKernel(width, height, rows, columns); }
    // Both description buffers may be wrappers, so both are exchanged for the real ones on the
    // way.
    HRESULT STDMETHODCALLTYPE ComposeRects(IDirect3DSurface9 *src_surface, IDirect3DSurface9 *dst_surface, IDirect3DVertexBuffer9 *src_descs, UINT rect_count, IDirect3DVertexBuffer9 *dst_descs, D3DCOMPOSERECTSOP operation, INT offset_x, INT offset_y) override { return real_->ComposeRects(src_surface, dst_surface, vertex_buffer_wrapper_t::real(src_descs), rect_count, vertex_buffer_wrapper_t::real(dst_descs), operation, offset_x, offset_y); }
    HRESULT STDMETHODCALLTYPE GetGPUThreadPriority(INT *priority) override { return real_->GetGPUThreadPriority(priority); }
    HRESULT STDMETHODCALLTYPE SetGPUThreadPriority(INT priority) override { return real_->SetGPUThreadPriority(priority); }
    HRESULT STDMETHODCALLTYPE WaitForVBlank(UINT swapchain_idx) override { return real_->WaitForVBlank(swapchain_idx); }
    HRESULT STDMETHODCALLTYPE CheckResourceResidency(IDirect3DResource9 **resources, UINT32 resource_count) override { return real_->CheckResourceResidency(resources, resource_count); }
    HRESULT STDMETHODCALLTYPE SetMaximumFrameLatency(UINT max_latency) override { return real_->SetMaximumFrameLatency(max_latency); }
    HRESULT STDMETHODCALLTYPE GetMaximumFrameLatency(UINT *max_latency) override { return real_->GetMaximumFrameLatency(max_latency); }
    HRESULT STDMETHODCALLTYPE CheckDeviceState(HWND dst_window) override { return real_->CheckDeviceState(dst_window); }
    HRESULT STDMETHODCALLTYPE CreateRenderTargetEx(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample_type, DWORD multisample_quality, WINBOOL lockable, IDirect3DSurface9 **surface, HANDLE *shared_handle, DWORD usage) override { return real_->CreateRenderTargetEx(width, height, format, multisample_type, multisample_quality, lockable, surface, shared_handle, usage); }
    HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurfaceEx(UINT width, UINT Height, D3DFORMAT format, D3DPOOL pool, IDirect3DSurface9 **surface, HANDLE *shared_handle, DWORD usage) override { return real_->CreateOffscreenPlainSurfaceEx(width, Height, format, pool, surface, shared_handle, usage); }
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurfaceEx(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample_type, DWORD multisample_quality, WINBOOL discard, IDirect3DSurface9 **surface, HANDLE *shared_handle, DWORD usage) override { return real_->CreateDepthStencilSurfaceEx(width, height, format, multisample_type, multisample_quality, discard, surface, shared_handle, usage); }
    HRESULT STDMETHODCALLTYPE ResetEx(D3DPRESENT_PARAMETERS *parameters, D3DDISPLAYMODEEX *mode) override { return real_->ResetEx(parameters, mode); }
    HRESULT STDMETHODCALLTYPE GetDisplayModeEx(UINT swapchain_idx, D3DDISPLAYMODEEX *mode, D3DDISPLAYROTATION *rotation) override { return real_->GetDisplayModeEx(swapchain_idx, mode, rotation); }

private:
    // Private, so the wrapper ends through Release() alone. It gives back the reference taken in
    // the constructor, which kept the real device alive for each call forwarded until now.
    ~wrapper_t() { real_->Release(); }

    // The condition for writing a call down: a recording is active and the real device accepted
    // the call. `into` is only used after this has answered true.
    bool keep(HRESULT hr) const { return into && SUCCEEDED(hr); }
    // A call of plain numbers (a, b, c ... in order).
    HRESULT numbers(op_t op, HRESULT hr, std::initializer_list<DWORD> values)
    {
        if (keep(hr)) {
            call_t& c = into->add(op);
            // Values fill a, b, c and so on from the left: {type, start, count} sets a, b and c
            // and leaves d to f at 0. There are six slots and the loop doesn't check, so a call
            // with more values needs a different record.
            DWORD* slots[] = {&c.a, &c.b, &c.c, &c.d, &c.e, &c.f};
            std::size_t i = 0;
            for (DWORD v : values)
                *slots[i++] = v;
        }
        return hr;
    }
    HRESULT held(op_t op, IUnknown* object, HRESULT hr)
    {
        // For calls whose one argument is an object. The object may be null, as when a shader is
        // taken off, and is recorded like that.
        if (keep(hr))
            into->add(op).first = call_recording_t::parts_t::hold(object);
        return hr;
    }
    HRESULT constants(op_t op, UINT reg, const void* data, UINT count, std::size_t each, HRESULT hr)
    {
        if (keep(hr) && data) {
            // `each` is the size of one register in bytes and count the number of registers.
            // replay() needs the count again for the device call, so it is kept in b besides the
            // size of the block.
            call_t& c = into->add(op, data, each * count);
            c.a = reg;
            c.b = count;
        }
        return hr;
    }

    IDirect3DDevice9Ex* real_;
    bool wraps_buffers_;
    // The first reference belongs to the device_recorder_t that created the wrapper and is given
    // back in its destructor.
    ULONG references_ = 1;
};

// The new wrapper isn't recording and isn't in use by the game yet: stand_in() puts it in place,
// and start() begins the recording.
device_recorder_t::device_recorder_t(IDirect3DDevice9Ex* real, buffers_t buffers)
    : wrapper_(new wrapper_t(real, buffers))
{
}

device_recorder_t::~device_recorder_t()
{
    // The game may still hold the wrapper; it forwards on without a recording.
    wrapper_->into = nullptr;
    // Both pointers are cleared before the Release, which may delete the wrapper. If the game or a
    // buffer still holds it, it must not write to a recording that may end before it does.
    wrapper_->book.writes = nullptr;
    wrapper_->Release();
}

// A plain pointer without an added reference, good while the recorder lives; whoever keeps it
// longer has to call AddRef().
IDirect3DDevice9Ex* device_recorder_t::device() const { return wrapper_; }
IDirect3DDevice9Ex* device_recorder_t::real() const { return wrapper_->real(); }
void device_recorder_t::start(call_recording_t& into, writes_t writes)
{
    // The parts are remembered by address, so they have to last until stop() or the next start().
    // What is recorded is added to what they already hold; clear() has to be called first for a
    // fresh recording. A recording that was moved from has no parts, and then nothing is written
    // down.
    wrapper_->into = into.parts_.get();
    // Buffer writes go to the same recording as the calls, so they keep their place between the
    // draws. They can be seen only for buffers made while the recorder wraps buffers.
    wrapper_->book.writes = writes == writes_t::recorded ? wrapper_->into : nullptr;
}

// Puts the wrapper into `holder` in place of the real device. It answers true if the holder has
// the wrapper afterwards, also when it had it before, and false with the holder untouched if it
// has some other device. Recording isn't started by this.
bool device_recorder_t::stand_in(ComRef<IDirect3DDevice9Ex>& holder)
{
    if (holder.get() == wrapper_)
        return true;
    if (holder.get() != wrapper_->real())
        return false;
    // The reference is added before the holder is given the wrapper, so that the holder's use is
    // counted apart from the recorder's own reference.
    wrapper_->AddRef();
    holder = ComRef<IDirect3DDevice9Ex>(wrapper_);
    return true;
}

// The way back from stand_in(): true means that the holder has the real device and the recording
// has stopped. If the holder keeps the wrapper or has another device, the answer is false and a
// running recording goes on.
bool device_recorder_t::step_aside(ComRef<IDirect3DDevice9Ex>& holder)
{
    // While a wrapped buffer is alive the wrapper has to stay: the game would pass that buffer to
    // the real device, which can't use it. The call can be repeated once the game has released its
    // buffers.
    if (holder.get() == wrapper_ && wrapper_->book.wrapper_of.empty()) {
        wrapper_->real()->AddRef();
        holder = ComRef<IDirect3DDevice9Ex>(wrapper_->real());
    }
    if (holder.get() != wrapper_->real())
        return false;
    stop();
    return true;
}

void device_recorder_t::stop()
{
    // Ends the recording but keeps what was recorded; the wrapper goes on forwarding calls. A
    // buffer still locked at this point is left out, because its Unlock() finds `writes` changed.
    // Calling it again does no harm.
    wrapper_->into = nullptr;
    wrapper_->book.writes = nullptr;
}

} // namespace tovel::graphic
