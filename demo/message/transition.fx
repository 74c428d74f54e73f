// The picture transition through a rule image: the object's alpha runs the transition from 0 to 1,
// the rule image (texture stage 1) says where each pixel appears, and Smooth softens the edge.
float Smooth = 0.1;

sampler Picture : register(s0);
sampler Rule : register(s1);

float4 universal_ps(float4 colour : COLOR0, float2 uv : TEXCOORD0, float2 rule_uv : TEXCOORD1) : COLOR0
{
    float4 picture = tex2D(Picture, uv);
    float rule = tex2D(Rule, rule_uv).r;
    float soft = max(Smooth, 1.0 / 255.0);
    float shown = saturate((colour.a * (1.0 + soft) - rule) / soft);
    return float4(picture.rgb * colour.rgb, picture.a * shown);
}

technique universal
{
    pass P0
    {
        PixelShader = compile ps_2_0 universal_ps();
    }
}
