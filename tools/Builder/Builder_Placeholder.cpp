// The data-file builder library grows here.
namespace vxbuilder {
int Builder_Version() { return 1; }
}
