-- The bunnymark in LOVE, the same work as bench/bunnymark/bunnymark.json:
-- N sprites at random places, each moving by a random speed in -3..3 on
-- both axes and turning back at the window's edges (the runner's sprites
-- move by their built-in speeds and turn back in their event for crossing
-- the room's boundary), drawn one draw call each
-- (the framework batches them). After 30 warm-up frames, FRAMES frames of
-- update, clear, draw and present are timed; prints the mean milliseconds.
--   love bench/love_bunnymark N SIZE FRAMES MODE
-- SIZE is 32 or 4; MODE is "draw" (default), "nodraw" (moved, not drawn) or
-- "empty" (no sprites).
local WARM = 30

-- Errors end the program instead of showing the error screen forever.
function love.errorhandler(message)
  io.stderr:write(tostring(message), "\n")
  os.exit(1)
end

function love.run()
  local n = tonumber(arg[2] or "") or 10000
  local size = (arg[3] == "4") and 4 or 32
  local frames = tonumber(arg[4] or "") or 200
  local mode = arg[5] or "draw"
  if mode == "empty" then n = 0 end
  local file = assert(io.open(love.filesystem.getSource() .. "/../bunnymark/bunny" .. size .. ".png", "rb"))
  local image = love.graphics.newImage(love.image.newImageData(love.filesystem.newFileData(file:read("*a"), "bunny.png")))
  file:close()
  local right, bottom = love.graphics.getWidth() - size, love.graphics.getHeight() - size
  local xs, ys, hs, vs = {}, {}, {}, {}
  love.math.setRandomSeed(1)
  for i = 1, n do
    xs[i] = love.math.random() * right
    ys[i] = love.math.random() * bottom
    hs[i] = love.math.random() * 6 - 3
    vs[i] = love.math.random() * 6 - 3
  end
  local draw = mode ~= "nodraw"
  local t0
  for frame = 1, WARM + frames do
    if frame == WARM + 1 then t0 = love.timer.getTime() end
    love.event.pump()
    for i = 1, n do
      local x, y = xs[i], ys[i]
      local h, v = hs[i], vs[i]
      if (x < 0 and h < 0) or (x > right and h > 0) then h = -h; hs[i] = h end
      if (y < 0 and v < 0) or (y > bottom and v > 0) then v = -v; vs[i] = v end
      xs[i] = x + h
      ys[i] = y + v
    end
    love.graphics.origin()
    love.graphics.clear(0, 0, 0, 1)
    if draw then
      for i = 1, n do love.graphics.draw(image, xs[i], ys[i]) end
    end
    love.graphics.present()
  end
  local t1 = love.timer.getTime()
  io.write(string.format("bunnies %d\nms_per_frame %.4f\n", n, (t1 - t0) * 1000 / frames))
  io.flush()
  return function() return 0 end
end
