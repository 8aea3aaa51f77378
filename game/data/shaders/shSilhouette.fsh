#version 330 core
// Every covered pixel in one colour: u_Color's rgb, the texture's alpha
// times u_Color's alpha.
in vec4 v_Colour;
in vec2 v_TexCoord;
uniform sampler2D vx_BaseTexture;
uniform vec4 u_Color;
out vec4 o_Colour;
void main() {
  o_Colour = vec4(u_Color.rgb, texture(vx_BaseTexture, v_TexCoord).a * u_Color.a);
}
