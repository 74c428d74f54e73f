// Tints a 2D textured draw by a colour: the simplest effect the layer runs, and the one the
// tests use to check that an effect either runs or is left out cleanly.
texture Picture;
float4 Tint = float4(1, 1, 1, 1);

sampler PictureSampler = sampler_state
{
    Texture = <Picture>;
    MinFilter = Linear;
    MagFilter = Linear;
};

float4 TintPixel(float4 colour : COLOR0, float2 uv : TEXCOORD0) : COLOR0
{
    return tex2D(PictureSampler, uv) * colour * Tint;
}

technique Tinted
{
    pass P0
    {
        PixelShader = compile ps_2_0 TintPixel();
    }
}
