// The screen scaled in WebGL onto a canvas of the page's own device pixels, as the window scales
// it: nearest neighbour up to the next whole multiple, then linear down to the size shown, so
// only the blocks' edges are blended. The graphics processor does it in one pass at any size,
// where a canvas of the whole multiple in 2D would be tens of megapixels to draw on a large
// screen.
'use strict';

class SharpScaler {
  static kVertex = `
    attribute vec2 corner;
    varying vec2 at;
    void main() {
      at = vec2(corner.x * 0.5 + 0.5, 0.5 - corner.y * 0.5);  // the picture's first row on top
      gl_Position = vec4(corner, 0.0, 1.0);
    }`;

  // A linear sample taken where linear scaling of the zoomed picture would blend: inside a block
  // at its pixel's centre, within half a zoomed pixel of its edge towards the neighbour.
  static kFragment = `
    #ifdef GL_FRAGMENT_PRECISION_HIGH
    precision highp float;  // a pixel's place among 640 wants more than half precision
    #else
    precision mediump float;
    #endif
    uniform sampler2D picture;
    uniform vec2 size;
    uniform float zoom;
    varying vec2 at;
    void main() {
      vec2 texel = at * size;
      vec2 inside = fract(texel) - 0.5;
      float reach = 0.5 - 0.5 / zoom;
      vec2 shifted = floor(texel) + (inside - clamp(inside, -reach, reach)) * zoom + 0.5;
      gl_FragColor = texture2D(picture, shifted / size);
    }`;

  // The scaler of this canvas, showing the screen that `picture` (a canvas) holds; null where the
  // browser offers no WebGL, or only WebGL drawn without a graphics processor (unless software
  // is asked for), which at a large size is slower than 2D.
  static For(canvas, picture, { software = false } = {}) {
    // Asked of a canvas of its own: one that has given WebGL can give no 2D.
    if (!software && SharpScaler.DrawnInSoftware(document.createElement('canvas'))) return null;
    const gl = canvas.getContext('webgl', SharpScaler.kAttributes);
    return gl ? new SharpScaler(gl, canvas, picture) : null;
  }

  static kAttributes = { alpha: false, antialias: false, depth: false, stencil: false,
                         premultipliedAlpha: false };

  // Whether WebGL is missing or drawn without a graphics processor: by the browser's own word,
  // or by its renderer's name (Chromium draws with SwiftShader and says nothing of it).
  static DrawnInSoftware(canvas) {
    const gl = canvas.getContext('webgl',
                                 { ...SharpScaler.kAttributes, failIfMajorPerformanceCaveat: true });
    if (!gl) return true;
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    const renderer = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '';
    gl.getExtension('WEBGL_lose_context')?.loseContext();  // its share given back at once
    return /SwiftShader|llvmpipe|softpipe|software/i.test(renderer);
  }

  constructor(gl, canvas, picture) {
    this.gl = gl;
    this.setUp();
    // A phone takes the graphics processor back from a page in the background: once it is
    // given again, the program, the texture and the picture anew.
    canvas.addEventListener('webglcontextlost', (event) => event.preventDefault());
    canvas.addEventListener('webglcontextrestored', () => {
      this.setUp();
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, picture);
      this.width = picture.width;
      this.height = picture.height;
      this.draw();
    });
  }

  setUp() {
    const gl = this.gl;
    const program = gl.createProgram();
    for (const [type, source] of [[gl.VERTEX_SHADER, SharpScaler.kVertex],
                                  [gl.FRAGMENT_SHADER, SharpScaler.kFragment]]) {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      gl.attachShader(program, shader);
    }
    gl.linkProgram(program);
    gl.useProgram(program);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    const corner = gl.getAttribLocation(program, 'corner');
    gl.enableVertexAttribArray(corner);
    gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    this.size = gl.getUniformLocation(program, 'size');
    this.zoom = gl.getUniformLocation(program, 'zoom');
    this.width = 0;
    this.height = 0;
  }

  // The picture's rows from y to y + h, or all of it when its size is new.
  upload(rgba, width, height, y = 0, h = height) {
    const gl = this.gl;
    if (width !== this.width || height !== this.height) {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
      this.width = width;
      this.height = height;
      return;
    }
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, y, width, h, gl.RGBA, gl.UNSIGNED_BYTE,
                     rgba.subarray(y * width * 4, (y + h) * width * 4));
  }

  // The whole canvas anew, at the size its drawing buffer has.
  draw() {
    const gl = this.gl;
    if (!this.width) return;
    const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight;
    gl.viewport(0, 0, w, h);
    gl.uniform2f(this.size, this.width, this.height);
    gl.uniform1f(this.zoom, Math.max(1, Math.ceil(w / this.width - 1e-9)));
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  }
}
