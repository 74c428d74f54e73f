// The field's shadow map: pass 0 writes the casters' light-space depth, pass 1 darkens the
// receivers where the map holds something nearer to the light.
float4x4 mP;
float4x4 mLVP;
float4x4 mWVP;
float4x4 mWV;
float4x4 mTex0;
float TexSize = 1024;
float Bias = 0.01;
float LightAmbient = 0.3;

texture SceneTex;
texture ShadowTex;

sampler SceneSampler = sampler_state { Texture = <SceneTex>; MinFilter = Linear; MagFilter = Linear; };
sampler ShadowSampler = sampler_state { Texture = <ShadowTex>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };

struct DEPTH_OUT {
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
    float depth : TEXCOORD1;
};

DEPTH_OUT DepthVertex(float4 pos : POSITION, float2 uv : TEXCOORD0)
{
    DEPTH_OUT o;
    o.pos = mul(pos, mLVP);
    o.uv = mul(float4(uv, 1, 1), mTex0).xy;
    o.depth = o.pos.z / o.pos.w;
    return o;
}

float4 DepthPixel(DEPTH_OUT i) : COLOR0
{
    float alpha = tex2D(SceneSampler, i.uv).a;
    return float4(i.depth, i.depth, i.depth, alpha);
}

struct RECEIVE_OUT {
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
    float4 light : TEXCOORD1;
};

RECEIVE_OUT ReceiveVertex(float4 pos : POSITION, float2 uv : TEXCOORD0)
{
    RECEIVE_OUT o;
    o.pos = mul(mul(pos, mWV), mP);
    o.uv = mul(float4(uv, 1, 1), mTex0).xy;
    o.light = mul(pos, mLVP);
    return o;
}

float4 ReceivePixel(RECEIVE_OUT i) : COLOR0
{
    float2 uv = i.light.xy / i.light.w * float2(0.5, -0.5) + 0.5 + 0.5 / TexSize;
    float depth = i.light.z / i.light.w;
    float lit = tex2D(ShadowSampler, uv).r + Bias < depth ? LightAmbient : 1;
    return float4(lit, lit, lit, tex2D(SceneSampler, i.uv).a);
}

technique RenderShadowScene
{
    pass P0 { VertexShader = compile vs_2_0 DepthVertex(); PixelShader = compile ps_2_0 DepthPixel(); }
    pass P1 { VertexShader = compile vs_2_0 ReceiveVertex(); PixelShader = compile ps_2_0 ReceivePixel(); }
}
