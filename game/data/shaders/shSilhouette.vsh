#version 330 core
// The plain vertex stage of the game's shaders: position through the
// batch's matrix, colour and texture coordinate passed on.
in vec3 vx_Position;
in vec4 vx_Colour;
in vec2 vx_TexCoord;
uniform mat4 vx_WorldViewProjection;
out vec4 v_Colour;
out vec2 v_TexCoord;
void main() {
  gl_Position = vx_WorldViewProjection * vec4(vx_Position, 1.0);
  v_Colour = vx_Colour;
  v_TexCoord = vx_TexCoord;
}
