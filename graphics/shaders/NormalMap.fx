// The field's material effect: plain, double-scrolled, normal-mapped, parallax, reflecting, water
// and under-water surfaces. Lights arrive in object space as eight D3DLIGHT9 records.
float4x4 mP;
float4x4 mWV;
float4x4 mTex0;
float4x4 mTex1;
float4 vEyePos;
float4 AmbientColor;
float4 vFog;
float4 LightSpecular;
float Power;
float WaterWave = 0.06;
float UnderWave = 0.02;
float HeightScale = 0.03;
float Aspect = 1;
bool ReflectEnable;
bool CubeEnable;

struct LIGHT {
    int Type;
    float4 Diffuse, Specular, Ambient;
    float3 Position, Direction;
    float Range, Falloff, Attenuation0, Attenuation1, Attenuation2, Theta, Phi;
};
LIGHT LightObj[8];

struct MATERIAL {
    float4 Diffuse, Ambient, Specular, Emissive;
    float Power;
};
MATERIAL Material;

texture DecaleTex;
texture NormalMap;
texture ReflectMap;
texture UnderMap;
texture CubeMap;

sampler DecaleSampler = sampler_state { Texture = <DecaleTex>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; };
sampler NormalSampler = sampler_state { Texture = <NormalMap>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; };
sampler ReflectSampler = sampler_state { Texture = <ReflectMap>; MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
sampler UnderSampler = sampler_state { Texture = <UnderMap>; MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
samplerCUBE CubeSampler = sampler_state { Texture = <CubeMap>; MinFilter = Linear; MagFilter = Linear; };

struct VS_IN {
    float4 pos : POSITION;
    float3 normal : NORMAL;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
    float2 uv2 : TEXCOORD1;
    float3 tangent : TANGENT;
    float3 binormal : BINORMAL;
};

struct VS_OUT {
    float4 pos : POSITION;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
    float2 uv2 : TEXCOORD1;
    float3 light : TEXCOORD2;
    float3 eye : TEXCOORD3;
    float4 screen : TEXCOORD4;
    float fog : FOG;
};

float4 Lit(float3 normal)
{
    float4 colour = AmbientColor * Material.Ambient + Material.Emissive;
    for (int i = 0; i < 2; ++i) {
        if (LightObj[i].Type == 3)
            colour += LightObj[i].Diffuse * Material.Diffuse * max(0, dot(normal, -LightObj[i].Direction));
    }
    return saturate(colour);
}

VS_OUT Vertex(VS_IN v)
{
    VS_OUT o;
    float4 view = mul(v.pos, mWV);
    o.pos = mul(view, mP);
    o.colour = Lit(v.normal) * v.colour;
    o.uv = mul(float4(v.uv, 1, 1), mTex0).xy;
    o.uv2 = mul(float4(v.uv2, 1, 1), mTex1).xy;
    float3x3 frame = float3x3(v.tangent, v.binormal, v.normal);
    o.light = mul(frame, -LightObj[0].Direction);
    o.eye = mul(frame, vEyePos.xyz - v.pos.xyz);
    o.screen = o.pos;
    o.fog = vFog.x + view.z * vFog.y;
    return o;
}

float4 DefaultPixel(VS_OUT i) : COLOR0 { return tex2D(DecaleSampler, i.uv) * i.colour; }
float4 Default2Pixel(VS_OUT i) : COLOR0 { return tex2D(DecaleSampler, i.uv) * tex2D(DecaleSampler, i.uv2) * 2 * i.colour; }

float4 Bumped(VS_OUT i, float2 uv)
{
    float3 n = normalize(tex2D(NormalSampler, uv).xyz * 2 - 1);
    float d = saturate(dot(n, normalize(i.light)));
    return tex2D(DecaleSampler, uv) * i.colour * (0.5 + 0.5 * d);
}

float4 NormalPixel(VS_OUT i) : COLOR0 { return Bumped(i, i.uv); }

float4 ParallaxPixel(VS_OUT i) : COLOR0
{
    float h = tex2D(NormalSampler, i.uv).a * HeightScale;
    return Bumped(i, i.uv + normalize(i.eye).xy * h);
}

float2 ScreenUv(VS_OUT i, float wave)
{
    float2 uv = i.screen.xy / i.screen.w * float2(0.5, -0.5) + 0.5;
    float3 n = tex2D(NormalSampler, i.uv).xyz * 2 - 1;
    return uv + n.xy * wave * float2(1, Aspect);
}

// The reflection image, else the cube map; a surface with neither shows only itself.
float4 ReflectPixel(VS_OUT i) : COLOR0
{
    float4 base = Bumped(i, i.uv);
    float4 mirror = ReflectEnable ? tex2D(ReflectSampler, ScreenUv(i, WaterWave))
                                  : (CubeEnable ? texCUBE(CubeSampler, i.eye) : base);
    return lerp(base, mirror, 0.5);
}

float4 WaterPixel(VS_OUT i) : COLOR0 { return ReflectPixel(i); }
float4 UnderPixel(VS_OUT i) : COLOR0 { return lerp(Bumped(i, i.uv), tex2D(UnderSampler, ScreenUv(i, UnderWave)), 0.5); }
float4 WaterUnderPixel(VS_OUT i) : COLOR0 { return lerp(ReflectPixel(i), tex2D(UnderSampler, ScreenUv(i, UnderWave)), 0.5); }

technique DefaultMap { pass P0 { VertexShader = compile vs_2_0 Vertex(); PixelShader = compile ps_2_0 DefaultPixel(); } }
technique DefaultMap2 { pass P0 { VertexShader = compile vs_2_0 Vertex(); PixelShader = compile ps_2_0 Default2Pixel(); } }
technique NormalMap { pass P0 { VertexShader = compile vs_2_0 Vertex(); PixelShader = compile ps_2_0 NormalPixel(); } }
technique ParallaxMap { pass P0 { VertexShader = compile vs_2_0 Vertex(); PixelShader = compile ps_2_0 ParallaxPixel(); } }
technique ReflectMap { pass P0 { VertexShader = compile vs_2_0 Vertex(); PixelShader = compile ps_2_0 ReflectPixel(); } }
technique WaterMap { pass P0 { VertexShader = compile vs_2_0 Vertex(); PixelShader = compile ps_2_0 WaterPixel(); } }
technique UnderMap { pass P0 { VertexShader = compile vs_2_0 Vertex(); PixelShader = compile ps_2_0 UnderPixel(); } }
technique WaterUnderMap { pass P0 { VertexShader = compile vs_2_0 Vertex(); PixelShader = compile ps_2_0 WaterUnderPixel(); } }
