#pragma once
// The vertex-format and vertex-buffer built-ins (vertex_format_begin ...
// vertex_submit). Formats and buffers live in the device layer
// (Graphics_API_VertexBuffer.h); Function_3D_Shutdown frees them.

void Function_Vertex_Register();
