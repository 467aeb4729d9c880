/*
 * Holds the GLSL text for five pairs of vertex and fragment shaders, plus a fog function that two
 * of them share. The shadow pair writes depth as the light sees it, and the mesh pair then looks
 * that depth up through uShadowMatrix. Both read the model matrix from attribute locations 3 to 6,
 * so one instance layout fits both and must change in both together. Mesh colours are squared,
 * lit, then square-rooted, while sky, particles and interface write their colours without that
 * round trip.
 */
#pragma once

// GLSL bodies (after the version line GlProgram adds). Everything stays inside
// GLSL ES 3.00 so the same text runs on phones and in WebGL2 later.
struct ShaderSources {
  // ---- lit meshes, instanced: one model matrix, colour and emission per instance
  static constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmissive;  // rgb emission, a smoothness
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uNormalOffset;
uniform vec3 uLightDir[4];
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out vec4 vEmissive;
out vec4 vShadowPos;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 wp = model * vec4(aPosition, 1.0);
  mat3 m = mat3(model);
  // Inverse-transpose of a rotation times scale, without inverting a matrix.
  vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vec3 n = normalize(m * (aNormal / max(s2, vec3(1e-8))));
  vNormal = n;
  vWorldPos = wp.xyz;
  // Colours are picked in display (gamma) space; light adds up in linear space.
  vColor = vec4(iColor.rgb * iColor.rgb, iColor.a);
  vEmissive = iEmissive;
  // Surfaces turned away from the light need a bigger push off themselves, or
  // their own shadow speckles them (acne) along curved edges.
  float grazing = 1.0 - clamp(dot(n, -uLightDir[0]), 0.0, 1.0);
  vShadowPos = uShadowMatrix * vec4(wp.xyz + n * (uNormalOffset * (1.0 + 2.5 * grazing)), 1.0);
  gl_Position = uViewProj * wp;
}
)";

  // Goes in where the mesh and particle fragment shaders say FOG_FUNCTION, a word GLSL itself does
  // not know; both call ApplyFog. The factor f is the share of the surface colour that survives:
  // linear fog from 10 to 50 at distance 20 gives (50 - 20) / 40 = 0.75, so a quarter is fog
  // colour. The 1e-4 floor avoids dividing by zero when start equals end.
  static constexpr const char* kFogFunction = R"(
uniform vec4 uFogColor;
uniform vec4 uFogParams;  // mode (-1 off, 0 linear, 1 exp, 2 exp2), start, end, density
vec3 ApplyFog(vec3 c, float dist) {
  if (uFogParams.x < 0.0) return c;
  float f;
  if (uFogParams.x < 0.5)
    f = clamp((uFogParams.z - dist) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
  else if (uFogParams.x < 1.5) f = exp(-uFogParams.w * dist);
  else { float d = uFogParams.w * dist; f = exp(-d * d); }
  return mix(uFogColor.rgb, c, f);
}
)";

  // Only light 0 is shadowed, so the shadow map has to be drawn from that light. Points outside
  // the map count as lit, and past uShadowFade.y shadows are gone, which hides the map's border.
  // The lookup is skipped at ndl -0.15 and below because the wrapped diffuse is already zero
  // there; at ndl 0 it is still 0.15 / 1.15, about 0.13. The square root undoes the squaring in
  // the vertex shader: an unlit 0.5 becomes 0.25 and returns as 0.5. Emission is added after it,
  // so it is in display space, and fog comes last to cover emission too.
  static constexpr const char* kMeshFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec4 vEmissive;
in vec4 vShadowPos;
out vec4 fragColor;
uniform vec3 uCameraPos;
uniform vec3 uAmbient;        // linear
uniform int uLightCount;
uniform vec3 uLightDir[4];    // direction the light travels
uniform vec3 uLightColor[4];  // linear colour times intensity
uniform int uUnlit;
uniform int uShadows;
uniform float uShadowStrength;
uniform vec2 uShadowFade;  // distances from the camera where shadows fade out
uniform vec2 uShadowTexel;
uniform sampler2DShadow uShadowMap;
FOG_FUNCTION
float ShadowAt() {
  vec3 p = vShadowPos.xyz / vShadowPos.w;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // Two filtered taps (each a 2x2 comparison): soft edges at a low cost.
  vec2 o = uShadowTexel * 0.5;
  return 0.5 * (texture(uShadowMap, vec3(p.xy + o, p.z)) +
                texture(uShadowMap, vec3(p.xy - o, p.z)));
}
void main() {
  vec3 base = vColor.rgb;
  float dist = length(vWorldPos - uCameraPos);
  vec3 lit;
  if (uUnlit != 0) {
    lit = base;
  } else {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPos - vWorldPos);
    // Sky-ish light from above, a little less from below: shapes stay readable in shade.
    lit = base * uAmbient * (0.78 + 0.22 * n.y);
    float shininess = mix(8.0, 96.0, vEmissive.a);
    for (int i = 0; i < 4; ++i) {
      if (i >= uLightCount) break;
      vec3 l = -uLightDir[i];
      float ndl = dot(n, l);
      // Slightly wrapped diffuse keeps the toy look soft.
      float diffuse = clamp((ndl + 0.15) / 1.15, 0.0, 1.0);
      float shadow = 1.0;
      if (i == 0 && uShadows != 0 && ndl > -0.15) {
        float s = ShadowAt();
        s = mix(s, 1.0, smoothstep(uShadowFade.x, uShadowFade.y, dist));
        shadow = mix(1.0, s, uShadowStrength);
      }
      float specular = 0.0;
      if (ndl > 0.0 && vEmissive.a > 0.0) {
        vec3 h = normalize(l + v);
        specular = pow(max(dot(n, h), 0.0), shininess) * vEmissive.a * 0.6;
      }
      lit += (base * diffuse + vec3(specular)) * uLightColor[i] * shadow;
    }
    // A faint rim brightens silhouettes against the ground.
    float r = 1.0 - max(dot(n, v), 0.0);
    r *= r;
    lit += base * (r * r * 0.18);
  }
  vec3 c = sqrt(max(lit, vec3(0.0))) + vEmissive.rgb;
  c = ApplyFog(c, dist);
  fragColor = vec4(c, vColor.a);
}
)";

  // ---- depth only, for the shadow map
  static constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uViewProj;
void main() {
  gl_Position = uViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0));
}
)";
  // The shadow map keeps the depth that rasterising produces, so this constant colour carries no
  // information.
  static constexpr const char* kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

  // ---- sky gradient on a full-screen triangle at the far plane
  static constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";
  // The vertex shader needs a draw of three vertices and no attributes: ids 0, 1 and 2 land on
  // (-1,-1), (3,-1) and (-1,3), which covers the screen. Here each pixel is unprojected at the
  // near and far planes, and the difference gives a view direction free of the camera's position.
  // The exponent shapes the gradient: at height 0.25 an exponent of 0.5 gives 0.5, halfway from
  // horizon to top. It must stay above zero, since pow(0, 0) is undefined at the horizon. uSunDir
  // has to be unit length for the glow powers to hold.
  static constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform float uExponent;
uniform vec3 uSunDir;  // towards the sun
uniform vec3 uSunColor;
uniform float uSunGlow;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float y = dir.y;
  vec3 c = y >= 0.0 ? mix(uHorizon, uTop, pow(y, uExponent))
                    : mix(uHorizon, uBottom, pow(-y, uExponent));
  float sd = max(dot(dir, uSunDir), 0.0);
  c += uSunColor * uSunGlow * (pow(sd, 400.0) * 1.5 + pow(sd, 12.0) * 0.35);
  fragColor = vec4(c, 1.0);
}
)";

  // ---- particles: camera-facing quads with a round, soft falloff (premultiplied)
  static constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iParams;  // rotation (radians), softness, additive
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vCorner;
out vec4 vColor;
out vec2 vParams;
out vec3 vWorldPos;
void main() {
  float cs = cos(iParams.x), sn = sin(iParams.x);
  vec2 c = vec2(aCorner.x * cs - aCorner.y * sn, aCorner.x * sn + aCorner.y * cs);
  vec3 wp = iPosSize.xyz + (uCamRight * c.x + uCamUp * c.y) * (iPosSize.w * 0.5);
  vCorner = aCorner;
  vColor = iColor;
  vParams = iParams.yz;
  vWorldPos = wp;
  gl_Position = uViewProj * vec4(wp, 1.0);
}
)";
  // Softness moves the radius where fading begins: 0 keeps the disc solid out to 0.85, 1 fades it
  // from the centre. The quad's corners beyond radius 1 are discarded. Colour leaves multiplied by
  // alpha, so the blend must add it unscaled and dim the background by one minus alpha; an
  // additive particle's zero alpha leaves the background whole. Additive ones skip fog, as mixing
  // in the fog colour would add that light to the picture.
  static constexpr const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in vec2 vParams;
in vec3 vWorldPos;
out vec4 fragColor;
uniform vec3 uCameraPos;
FOG_FUNCTION
void main() {
  float r = length(vCorner);
  float inner = mix(0.85, 0.0, vParams.x);
  float a = 1.0 - smoothstep(inner, 1.0, r);
  if (a <= 0.0) discard;
  vec3 c = vColor.rgb;
  if (vParams.y < 0.5) c = ApplyFog(c, length(vWorldPos - uCameraPos));
  a *= vColor.a;
  // Additive particles write no coverage, so the same blend adds them.
  fragColor = vec4(c * a, vParams.y > 0.5 ? 0.0 : a);
}
)";

  // ---- screen-space interface: sprite atlas texels or distance-field glyphs
  static constexpr const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vMode;
void main() {
  vUv = aUv;
  vColor = aColor;
  vMode = aMode;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";
  // The mode is both switch and threshold: zero or less draws a sprite, above zero it is the
  // distance value where a glyph's edge lies. With mode 0.5 and w 0.1, coverage is 0 at 0.4, half
  // at 0.5 and full at 0.6. Taking w from fwidth keeps the edge about equally soft on screen at
  // any text size, and its floor stops the two smoothstep edges from meeting, which is undefined.
  // A triangle's vertices must share one mode, because it is interpolated.
  static constexpr const char* kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vMode;
out vec4 fragColor;
uniform sampler2D uSprites;
uniform sampler2D uGlyphs;
void main() {
  if (vMode > 0.0) {
    float d = texture(uGlyphs, vUv).r;
    float w = max(fwidth(d) * 0.7, 1e-3);
    fragColor = vec4(vColor.rgb, vColor.a * smoothstep(vMode - w, vMode + w, d));
  } else {
    fragColor = texture(uSprites, vUv) * vColor;
  }
}
)";
};
