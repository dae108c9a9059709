// A small VST3 loader of the tests' own: vst3_list MODULE.so loads the module as a VST3 host
// does (ModuleEntry, GetPluginFactory), and says its factory's vendor and each class, a line each:
//   vendor NAME
//   class CATEGORY NAME
// then ends the module (ModuleExit). There is no VST3 host in Debian to play it.
#include <dlfcn.h>

#include <cstdio>

#include "travesty/base.h"
#include "travesty/factory.h"

namespace {

// A VST3 object is a pointer to its table of functions: the base interface's, then its own.
struct FactoryFunctions {
  v3_funknown unknown;
  v3_plugin_factory factory;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vst3_list MODULE.so\n");
    return 2;
  }
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "vst3_list: %s\n", dlerror());
    return 1;
  }
  auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(module, "ModuleEntry"));
  auto exit = reinterpret_cast<bool (*)()>(dlsym(module, "ModuleExit"));
  auto get_factory = reinterpret_cast<void* (*)()>(dlsym(module, "GetPluginFactory"));
  if (!entry || !exit || !get_factory || !entry(module)) {
    std::fprintf(stderr, "vst3_list: %s is no VST3 module\n", argv[1]);
    return 1;
  }
  void* factory = get_factory();
  if (!factory) return 1;
  const FactoryFunctions& functions = **static_cast<FactoryFunctions**>(factory);
  v3_factory_info info{};
  if (functions.factory.get_factory_info(factory, &info) != V3_OK) return 1;
  std::printf("vendor %s\n", info.vendor);
  for (int32_t i = 0; i < functions.factory.num_classes(factory); ++i) {
    v3_class_info class_info{};
    if (functions.factory.get_class_info(factory, i, &class_info) != V3_OK) return 1;
    std::printf("class %s %s\n", class_info.category, class_info.name);
  }
  functions.unknown.unref(factory);
  exit();
  return 0;
}
