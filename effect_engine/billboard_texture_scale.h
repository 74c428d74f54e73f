// The texture scale a billboard's build reads each frame (every quad of a batch asks for it),
// inline in the builds of the engine's own files that ask for it.
#pragma once

#include "effect_engine/billboard.h"
#include "graphics/texture.h"

inline void CBillboard::TextureScale(float& su, float& sv) const
{
    su = sv = 1.0f;
    if (!m_texture)
        return;
    if (m_texture->tex_width)
        su = static_cast<float>(m_texture->image_width) / static_cast<float>(m_texture->tex_width);
    if (m_texture->tex_height)
        sv = static_cast<float>(m_texture->image_height) / static_cast<float>(m_texture->tex_height);
}
