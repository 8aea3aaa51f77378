#version 330 core
// Vertex colour times the base texture, then red, green and blue times those
// of three colour layers and alpha times the red of an alpha layer, every
// layer sampled at the base texture's coordinate.
in vec4 v_Colour;
in vec2 v_TexCoord;
uniform sampler2D vx_BaseTexture;
uniform sampler2D ext_color0;
uniform sampler2D ext_color1;
uniform sampler2D ext_color2;
uniform sampler2D ext_alpha0;
out vec4 o_Colour;
void main() {
  vec4 c = v_Colour * texture(vx_BaseTexture, v_TexCoord);
  c.rgb *= texture(ext_color0, v_TexCoord).rgb;
  c.rgb *= texture(ext_color1, v_TexCoord).rgb;
  c.rgb *= texture(ext_color2, v_TexCoord).rgb;
  c.a *= texture(ext_alpha0, v_TexCoord).r;
  o_Colour = c;
}
