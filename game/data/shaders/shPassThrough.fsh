#version 330 core
// Vertex colour times the base texture.
in vec4 v_Colour;
in vec2 v_TexCoord;
uniform sampler2D vx_BaseTexture;
out vec4 o_Colour;
void main() {
  o_Colour = v_Colour * texture(vx_BaseTexture, v_TexCoord);
}
